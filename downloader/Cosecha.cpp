#include "downloader/Cosecha.h"

#include "downloader/BasHalvex.h"
#include "downloader/CheckInternetConnectionModule.h"
#include "downloader/Corridas.h"
#include "platform/system.h"
#include "shared/Buscar.h"
#include "shared/Catalogo.h"
#include "shared/Opciones.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

bool Faltan = false;

namespace {

bool Tiene_Separador(const QString& texto)
{
    return texto.contains(QLatin1Char('/')) || texto.contains(QLatin1Char('\\'));
}

void Contar_Pagina_En_Disco()
{
    if (CantTesvos < std::numeric_limits<qint16>::max())
        ++CantTesvos;
}

// Progress of the page: k steps done of k + 1.
void Avanzar(int& k)
{
    ++k;
    Vista().Poner_Barra_Tesvo(static_cast<double>(k) / (k + 1));
}

// Obtains one picture of the page, or counts it as missing. The folders on its path are created,
// but only inside the files folder, and nothing is fetched to a place outside it.
void Bajar_Imagen(const QString& direccion, const QString& rutaLocal, const QString& referencia,
                  bool conCarpeta)
{
    const QString ruta = Ruta_Dentro_De_Archivos(Opciones.DirectorioArchivos, rutaLocal, referencia);
    if (ruta.isEmpty()) {
        Faltan = true;
        return;
    }
    if (conCarpeta)
        QDir().mkpath(QFileInfo(ruta).absolutePath());
    if (!Bajar_Archivo(direccion, rutaLocal))
        Faltan = true;
}

// Finds the page on disk under one of its names, or fetches it. The relative path of the page found,
// or empty.
QString Obtener_Pagina(const QString& sitio, const QString& carpeta, const QStringList& nombres)
{
    for (const QString& nombre : nombres) {
        const QString relativa = QLatin1Char('\\') + carpeta + QLatin1Char('\\') + nombre;
        if (platform::ExisteArchivo(Opciones.DirectorioArchivos + relativa)) {
            Contar_Pagina_En_Disco();
            return relativa;
        }
    }
    for (const QString& nombre : nombres) {
        const QString relativa = QLatin1Char('\\') + carpeta + QLatin1Char('\\') + nombre;
        if (Bajar_Archivo(sitio + QLatin1Char('/') + carpeta + QLatin1Char('/') + nombre,
                          Opciones.DirectorioArchivos + relativa))
            return relativa;
    }
    return {};
}

} // namespace

QStringList Nombres_De_Pagina(const QString& prefijo, const QString& extension, qint16 numero)
{
    QStringList nombres;
    if (numero < 1 || numero > 999)
        return nombres;
    for (int cifras = static_cast<int>(QString::number(numero).size()); cifras <= 3; ++cifras)
        nombres << prefijo + QString::number(numero).rightJustified(cifras, QLatin1Char('0')) +
                       QLatin1Char('.') + extension;
    return nombres;
}

QString Ruta_Dentro_De_Archivos(const QString& carpetaArchivos, const QString& rutaLocal,
                                const QString& referencia)
{
    // A drive letter or a scheme ("http:") names a place of its own, not one under the page folder.
    if (referencia.contains(QLatin1Char(':')) || referencia.contains(QChar(0)))
        return {};
    const QString base = QDir::cleanPath(platform::RutaLocal(carpetaArchivos));
    const QString ruta = QDir::cleanPath(platform::RutaLocal(rutaLocal));
    if (base.isEmpty() || !ruta.startsWith(base + QLatin1Char('/')) || ruta.size() <= base.size() + 1)
        return {};
    return ruta;
}

bool Procesar_Tesvo(const QString& sitio, const QString& carpeta, const QString& prefijo,
                    const QString& extension, qint16 numero)
{
    Vista().Poner_Barra_Tesvo(0);
    Vista().Poner_Direccion_Tesvo(sitio + QLatin1Char('/') + carpeta + QLatin1Char('/') + prefijo +
                                  QString::number(numero));
    const QString carpetaLocal = Opciones.DirectorioArchivos + QLatin1Char('\\') + carpeta;
    // The installer makes the cache's top folders; without them the missing levels are made here.
    if (!platform::ExisteCarpeta(carpetaLocal))
        QDir().mkpath(platform::RutaLocal(carpetaLocal));

    const QStringList nombres = Nombres_De_Pagina(prefijo, extension, numero);
    if (nombres.isEmpty())
        return false;
    const QString relativa = Obtener_Pagina(sitio, carpeta, nombres);
    if (relativa.isEmpty())
        return false;
    Vista().Poner_Barra_Tesvo(0.5);
    int k = 1;
    const QString rutaPagina = Opciones.DirectorioArchivos + relativa;
    if (!platform::ExisteArchivo(rutaPagina))
        return false;

    const LecturaDescarga pagina = Leer_Pagina_Descarga(Leer_Texto_Pagina(rutaPagina));
    const QString seccion = Seccion_Tesvo(numero);
    const QString& dir = Opciones.DirectorioArchivos;
    bool conTitulo = false;
    for (const QString& imagen : pagina.imagenes) {
        Avanzar(k);
        const QString valor = Valor_Con_Barra(imagen);
        if (!Tiene_Separador(imagen))
            Bajar_Imagen(sitio + QLatin1Char('\\') + carpeta + valor,
                         dir + QLatin1Char('\\') + carpeta + valor, imagen, false);
        else
            Bajar_Imagen(sitio + QLatin1Char('\\') + carpeta + QLatin1Char('\\') + valor,
                         dir + QLatin1Char('\\') + carpeta + QLatin1Char('/') + valor, imagen, true);
        if (conTitulo)
            continue;
        if (pagina.hayTitulo) {
            conTitulo = true;
            Grabar_Catalogo(dir, seccion, Catalogo::Nombre, Recortar(pagina.titulo));
            Grabar_Catalogo(dir, seccion, Catalogo::TesvoNro,
                            QString::number(numero).rightJustified(3, QLatin1Char('0')));
            Grabar_Catalogo(dir, seccion, Catalogo::ArchivoHTML, relativa);
        } else {
            Vista().Avisar_Tesvo_Sin_Nombre();
        }
        Grabar_Catalogo(dir, seccion, Catalogo::ArchivoPIC, valor);
    }

    if (!pagina.fondo.isEmpty()) {
        Avanzar(k);
        const QString valor = Valor_Con_Barra(pagina.fondo);
        const QString rutaLocal = dir + QLatin1Char('\\') + carpeta + QLatin1Char('\\') + valor;
        if (!Tiene_Separador(pagina.fondo))
            Bajar_Imagen(sitio + QLatin1Char('\\') + carpeta + valor, rutaLocal, pagina.fondo, false);
        else
            Bajar_Imagen(sitio + QLatin1Char('\\') + carpeta + QLatin1Char('\\') + valor, rutaLocal,
                         pagina.fondo, true);
    }

    Grabar_Catalogo(dir, seccion, Catalogo::FaltanArchivos,
                    Faltan ? QStringLiteral("V") : QStringLiteral("F"));
    Faltan = false;
    return true;
}

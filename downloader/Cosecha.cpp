#include "downloader/Cosecha.h"

#include "downloader/BasHalvex.h"
#include "downloader/CheckInternetConnectionModule.h"
#include "downloader/Corridas.h"
#include "downloader/HiloDeTrabajos.h"
#include "platform/system.h"
#include "shared/Buscar.h"
#include "shared/Catalogo.h"
#include "shared/Opciones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <limits>
#include <optional>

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

QString Relativa_Pagina(const QString& carpeta, const QString& nombre)
{
    return QLatin1Char('\\') + carpeta + QLatin1Char('\\') + nombre;
}

// The fetch of the page `nombre` of `carpeta` from the site into the files folder.
platform::PedidoDescarga Pedido_De_Pagina(const QString& sitio, const QString& carpeta, const QString& nombre)
{
    return {sitio + QLatin1Char('/') + carpeta + QLatin1Char('/') + nombre,
            Opciones.DirectorioArchivos + Relativa_Pagina(carpeta, nombre)};
}

// The page that the run asks for after the current one whenever the current one is found.
struct PaginaSiguiente
{
    QString sitio;
    QString carpeta;
    QString prefijo;
    QString extension;
    qint16 numero = 0; // 0: none
};

// The candidate names of the next page, fetched together with the current page's pictures: the
// requests and what each fetch gave, not yet counted in the run's record (that happens when the run
// reaches the page, as if it fetched them then).
struct PaginasAdelantadas
{
    QString carpeta;
    QStringList nombres;
    std::vector<platform::PedidoDescarga> pedidos;
    std::vector<platform::ResultadoDescarga> resultados;
    QString carpetaCreada; // the page folder, when it was made for them
};

// The module's state: what the page being harvested lacks, the page announced next, the pages fetched
// ahead for it, and whether the catalogue's sections are written on the writer's thread.
struct EstadoCosecha
{
    bool Faltan = false;
    PaginaSiguiente siguiente;
    std::optional<PaginasAdelantadas> adelantadas;
    bool seccionesAparte = false;
};

EstadoCosecha estado;

} // namespace

bool& Faltan = estado.Faltan;

namespace {

// The requests for the next page's names when they may travel with the pictures whose files are
// `rutas`: the next page is known, none of its names is on disk or among those files, and its folder
// is there or could be made.
std::optional<PaginasAdelantadas> Preparar_Adelantadas(const QStringList& rutas)
{
    // A run told to stop ends after the current page.
    if (estado.siguiente.numero == 0 || Cancelado || !Descargas_Juntas_Posibles())
        return std::nullopt;
    PaginasAdelantadas a;
    a.carpeta = estado.siguiente.carpeta;
    a.nombres =
        Nombres_De_Pagina(estado.siguiente.prefijo, estado.siguiente.extension, estado.siguiente.numero);
    if (a.nombres.isEmpty())
        return std::nullopt;
    const QString& dir = Opciones.DirectorioArchivos;
    for (const QString& nombre : a.nombres) {
        platform::PedidoDescarga pedido = Pedido_De_Pagina(estado.siguiente.sitio, a.carpeta, nombre);
        if (platform::ExisteArchivoDentro(dir, pedido.ruta) ||
            rutas.contains(QDir::cleanPath(platform::RutaLocal(pedido.ruta))))
            return std::nullopt;
        a.pedidos.push_back(std::move(pedido));
    }
    const QString carpetaLocal = dir + QLatin1Char('\\') + a.carpeta;
    const bool habia = QFileInfo(platform::RutaLocal(carpetaLocal)).isDir();
    if (!platform::CrearCarpetaDentro(dir, carpetaLocal))
        return std::nullopt;
    if (!habia)
        a.carpetaCreada = carpetaLocal;
    return a;
}

// Of the pages fetched ahead, the ones the run asks for now (the same folder and names); nothing when
// none was fetched ahead. Pages fetched ahead for another page are removed, as unasked for.
std::optional<PaginasAdelantadas> Tomar_Adelantadas(const QString& carpeta, const QStringList& nombres)
{
    if (estado.adelantadas && estado.adelantadas->carpeta == carpeta &&
        estado.adelantadas->nombres == nombres) {
        std::optional<PaginasAdelantadas> tomadas = std::move(estado.adelantadas);
        estado.adelantadas.reset();
        return tomadas;
    }
    Descartar_Paginas_Adelantadas();
    return std::nullopt;
}

// Writes the tesvo sections of the catalogue one after another, in the order they are handed over,
// on a thread of its own: each is one replace of the whole file, which costs as much as the rest of a
// page's harvest once the catalogue is long.
HiloDeTrabajos escritor;

// The tesvo's section goes with the count of pages and, when the tesvo lies beyond the last one the
// catalogue names, its number as the last: a run stopped at any moment (killed, a power cut) thus
// leaves a catalogue that lists every tesvo stored so far. The run's closing keys still follow its
// end.
void Grabar_Seccion(const QString& carpeta, const QString& seccion, qint16 numero,
                    const QList<QPair<QString, QString>>& claves)
{
    const qint16 cuenta = CantTesvos;
    auto grabar = [carpeta, seccion, numero, cuenta, claves] {
        QList<QPair<QString, QString>> principal{
            {Catalogo::Cant_de_Tesvos_Cacheados, QString::number(cuenta)}};
        if (numero > Leer_Numero_Catalogo(carpeta, Catalogo::Principal, Catalogo::Ultimo_Tesvo_Cacheado,
                                          QStringLiteral("0"), Catalogo::Limite::Descargador))
            principal.append({Catalogo::Ultimo_Tesvo_Cacheado, QString::number(numero)});
        if (!Grabar_Secciones_Catalogo(carpeta, {{seccion, claves}, {Catalogo::Principal, principal}}))
            Anotar_Falla_De_Escritura();
    };
    if (estado.seccionesAparte)
        escritor.Encargar(grabar);
    else
        grabar();
}

// Progress of the page: k steps done of k + 1.
void Avanzar(int& k)
{
    ++k;
    Vista().Poner_Barra_Tesvo(static_cast<double>(k) / (k + 1));
}

// Keys of one catalogue section in the order of their first write; a key written again keeps its
// place and takes the new value, as it would in the file.
struct ClavesSeccion
{
    QList<QPair<QString, QString>> claves;
    void Poner(const QString& clave, const QString& valor)
    {
        for (auto& par : claves)
            if (par.first == clave) {
                par.second = valor;
                return;
            }
        claves.append({clave, valor});
    }
};

// One picture or the background of a page: its address, its local path as the harvest builds it,
// the reference as the page writes it, and whether its path has a folder part to be made.
struct Imagen
{
    QString direccion;
    QString rutaLocal;
    QString referencia;
    bool conCarpeta = false;
};

// The picture or background `referencia` of a page in `carpeta`. Pictures with a folder part are
// stored under page folder + "/" + value, a background under page folder + "\" + value.
Imagen Imagen_De_Pagina(const QString& sitio, const QString& carpeta, const QString& referencia, bool esFondo)
{
    const QString& dir = Opciones.DirectorioArchivos;
    const QString valor = Valor_Con_Barra(referencia);
    const QString carpetaLocal =
        dir + QLatin1Char('\\') + carpeta + (esFondo ? QStringLiteral("\\") : QString());
    if (!Tiene_Separador(referencia))
        return {sitio + QLatin1Char('\\') + carpeta + valor, carpetaLocal + valor, referencia, false};
    return {sitio + QLatin1Char('\\') + carpeta + QLatin1Char('\\') + valor,
            dir + QLatin1Char('\\') + carpeta + (esFondo ? QLatin1Char('\\') : QLatin1Char('/')) + valor,
            referencia, true};
}

// The file an image is stored in, or empty when it would lie outside the files folder.
QString Ruta_De_Imagen(const Imagen& imagen)
{
    return Ruta_Dentro_De_Archivos(Opciones.DirectorioArchivos, imagen.rutaLocal, imagen.referencia);
}

// Fetches the page's pictures and background that are not on disk yet, several at a time. Whether
// each file fetched here came, by the file it was to be stored in: one that came is on disk, one that
// did not is counted as missing without a second try, as one fetch of each would have found.
QHash<QString, bool> Bajar_Imagenes_Juntas(const QList<Imagen>& imagenes)
{
    std::vector<platform::PedidoDescarga> pedidos;
    QStringList rutas;
    for (const Imagen& imagen : imagenes) {
        const QString ruta = Ruta_De_Imagen(imagen);
        // The stock picture has rules of its own; it is left to Bajar_Archivo.
        if (ruta.isEmpty() || rutas.contains(ruta) ||
            imagen.rutaLocal.contains(QLatin1String("swimmer.gif")) ||
            platform::ExisteArchivoDentro(Opciones.DirectorioArchivos, ruta))
            continue;
        if (imagen.conCarpeta &&
            !platform::CrearCarpetaDentro(Opciones.DirectorioArchivos, QFileInfo(ruta).absolutePath()))
            continue;
        pedidos.push_back({imagen.direccion, imagen.rutaLocal});
        rutas << ruta;
    }
    // The next page's names travel with the pictures, on connections the pictures leave free.
    const std::size_t imagenesPedidas = pedidos.size();
    std::optional<PaginasAdelantadas> proxima;
    if (imagenesPedidas > 0)
        proxima = Preparar_Adelantadas(rutas);
    if (proxima)
        pedidos.insert(pedidos.end(), proxima->pedidos.begin(), proxima->pedidos.end());
    std::vector<platform::ResultadoDescarga> resultados = Descargar_Juntos(pedidos);
    if (proxima && resultados.size() == pedidos.size()) {
        proxima->resultados.assign(resultados.begin() + static_cast<std::ptrdiff_t>(imagenesPedidas),
                                   resultados.end());
        resultados.resize(imagenesPedidas);
        estado.adelantadas = std::move(proxima);
    }
    const std::vector<bool> obtenidos = Anotar_Resultados(resultados);
    QHash<QString, bool> traidas;
    for (std::size_t i = 0; i < obtenidos.size(); ++i)
        traidas.insert(rutas.at(static_cast<qsizetype>(i)), obtenidos[i]);
    return traidas;
}

// Obtains one picture of the page, or counts it as missing. The folders on its path are created,
// but only inside the files folder and never through a link, and nothing is fetched to a place
// outside it.
void Bajar_Imagen(const Imagen& imagen, const QHash<QString, bool>& traidas)
{
    const QString ruta = Ruta_De_Imagen(imagen);
    const auto traida = traidas.constFind(ruta);
    if (ruta.isEmpty() || (traida != traidas.constEnd() && !*traida)) {
        Faltan = true;
        return;
    }
    // Fetched together a moment ago: on disk, where Bajar_Archivo would find it.
    if (traida != traidas.constEnd()) {
        Contar_Archivo_En_Disco(imagen.rutaLocal);
        return;
    }
    if (imagen.conCarpeta &&
        !platform::CrearCarpetaDentro(Opciones.DirectorioArchivos, QFileInfo(ruta).absolutePath())) {
        Faltan = true;
        return;
    }
    if (!Bajar_Archivo(imagen.direccion, imagen.rutaLocal))
        Faltan = true;
}

// The page among names fetched together: the first one the site had, in their order; the others
// that came are removed again, so the cache holds what asking one by one would leave. Empty when none
// came.
QString Pagina_Entre_Obtenidas(const QString& carpeta, const QStringList& nombres,
                               const std::vector<platform::PedidoDescarga>& pedidos,
                               const std::vector<bool>& obtenidos)
{
    QString pagina;
    for (std::size_t i = 0; i < obtenidos.size(); ++i) {
        if (!obtenidos[i])
            continue;
        if (pagina.isEmpty()) {
            pagina = Relativa_Pagina(carpeta, nombres.at(static_cast<qsizetype>(i)));
            Contar_Pagina_En_Disco();
            Anotar_Pagina_Nueva();
        } else {
            QFile::remove(platform::RutaLocal(pedidos[i].ruta));
        }
    }
    return pagina;
}

// Finds the page on disk under one of its names, or fetches it. The relative path of the page found,
// or empty.
QString Obtener_Pagina(const QString& sitio, const QString& carpeta, const QStringList& nombres)
{
    // Names fetched ahead were on disk under none of the names then, and nothing has been written
    // there since: they stand for the fetch the page needs now.
    if (std::optional<PaginasAdelantadas> tomadas = Tomar_Adelantadas(carpeta, nombres))
        return Pagina_Entre_Obtenidas(carpeta, nombres, tomadas->pedidos,
                                      Anotar_Resultados(tomadas->resultados));
    for (const QString& nombre : nombres) {
        const QString relativa = Relativa_Pagina(carpeta, nombre);
        if (platform::ExisteArchivoDentro(Opciones.DirectorioArchivos,
                                          Opciones.DirectorioArchivos + relativa)) {
            Contar_Pagina_En_Disco();
            return relativa;
        }
    }
    // The names are asked for together.
    std::vector<platform::PedidoDescarga> pedidos;
    for (const QString& nombre : nombres)
        pedidos.push_back(Pedido_De_Pagina(sitio, carpeta, nombre));
    const std::vector<bool> obtenidos = Bajar_Archivos_Juntos(pedidos);
    if (!obtenidos.empty())
        return Pagina_Entre_Obtenidas(carpeta, nombres, pedidos, obtenidos);
    for (const QString& nombre : nombres) {
        const QString relativa = Relativa_Pagina(carpeta, nombre);
        if (Bajar_Archivo(sitio + QLatin1Char('/') + carpeta + QLatin1Char('/') + nombre,
                          Opciones.DirectorioArchivos + relativa))
            return relativa;
    }
    return {};
}

} // namespace

void Anunciar_Pagina_Siguiente(const QString& sitio, const QString& carpeta, const QString& prefijo,
                               const QString& extension, qint16 numero)
{
    estado.siguiente = {sitio, carpeta, prefijo, extension, numero};
}

void Reiniciar_Cosecha()
{
    escritor.Esperar();
    estado = EstadoCosecha{};
}

void Grabar_Secciones_Aparte(bool aparte)
{
    estado.seccionesAparte = aparte;
    if (!aparte)
        escritor.Esperar();
}

void Descartar_Paginas_Adelantadas()
{
    if (!estado.adelantadas)
        return;
    const PaginasAdelantadas& adelantadas = *estado.adelantadas;
    for (std::size_t i = 0; i < adelantadas.pedidos.size() && i < adelantadas.resultados.size(); ++i)
        if (adelantadas.resultados[i] == platform::ResultadoDescarga::Completa)
            QFile::remove(platform::RutaLocal(adelantadas.pedidos[i].ruta));
    // Only an empty folder goes.
    if (!adelantadas.carpetaCreada.isEmpty())
        QDir().rmdir(platform::RutaLocal(adelantadas.carpetaCreada));
    estado.adelantadas.reset();
}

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
    // The installer makes the cache's top folders; without them the missing levels are made here. A
    // level that is a link is not followed: the page then cannot be stored.
    if (!platform::CrearCarpetaDentro(Opciones.DirectorioArchivos, carpetaLocal))
        return false;

    const QStringList nombres = Nombres_De_Pagina(prefijo, extension, numero);
    if (nombres.isEmpty())
        return false;
    const QString relativa = Obtener_Pagina(sitio, carpeta, nombres);
    if (relativa.isEmpty())
        return false;
    Vista().Poner_Barra_Tesvo(0.5);
    int k = 1;
    const QString& dir = Opciones.DirectorioArchivos;
    const QString rutaPagina = dir + relativa;
    if (!platform::ExisteArchivoDentro(dir, rutaPagina))
        return false;

    const LecturaDescarga pagina = Leer_Pagina_Descarga(Leer_Texto_Pagina(rutaPagina));
    const QString seccion = Seccion_Tesvo(numero);
    QList<Imagen> imagenes;
    for (const QString& referencia : pagina.imagenes)
        imagenes << Imagen_De_Pagina(sitio, carpeta, referencia, false);
    if (!pagina.fondo.isEmpty())
        imagenes << Imagen_De_Pagina(sitio, carpeta, pagina.fondo, true);
    // The files travel together first; what follows then finds them on disk, in the page's order.
    const QHash<QString, bool> traidas = Bajar_Imagenes_Juntas(imagenes);

    // The section's keys, in the order they are found, go to the catalogue together at the end.
    ClavesSeccion claves;
    bool conTitulo = false;
    for (qsizetype i = 0; i < pagina.imagenes.size(); ++i) {
        Avanzar(k);
        Bajar_Imagen(imagenes.at(i), traidas);
        if (conTitulo)
            continue;
        if (pagina.hayTitulo) {
            conTitulo = true;
            claves.Poner(Catalogo::Nombre, Recortar(pagina.titulo));
            claves.Poner(Catalogo::TesvoNro, QString::number(numero).rightJustified(3, QLatin1Char('0')));
            claves.Poner(Catalogo::ArchivoHTML, relativa);
        } else {
            Vista().Avisar_Tesvo_Sin_Nombre();
        }
        claves.Poner(Catalogo::ArchivoPIC, Valor_Con_Barra(pagina.imagenes.at(i)));
    }
    if (!pagina.fondo.isEmpty()) {
        Avanzar(k);
        Bajar_Imagen(imagenes.constLast(), traidas);
    }

    claves.Poner(Catalogo::FaltanArchivos, Faltan ? QStringLiteral("V") : QStringLiteral("F"));
    Grabar_Seccion(dir, seccion, numero, claves.claves);
    Faltan = false;
    return true;
}

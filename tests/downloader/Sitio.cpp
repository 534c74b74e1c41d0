#include "Sitio.h"

#include "downloader/BasHalvex.h"
#include "downloader/Corridas.h"
#include "platform/system.h"
#include "shared/Catalogo.h"
#include "shared/Opciones.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

QString CarpetaSitioEjemplo()
{
    return QStringLiteral(ABISORA_SOURCE_DIR "/sample/site");
}

void CopiarCarpeta(const QString& origen, const QString& destino)
{
    QDir().mkpath(destino);
    QDirIterator it(origen, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString archivo = it.next();
        const QString relativa = QDir(origen).relativeFilePath(archivo);
        QDir().mkpath(QFileInfo(destino + QLatin1Char('/') + relativa).absolutePath());
        QFile::copy(archivo, destino + QLatin1Char('/') + relativa);
    }
}

QStringList ArchivosBajo(const QString& carpeta)
{
    QStringList lista;
    QDirIterator it(carpeta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        lista << QDir(carpeta).relativeFilePath(it.next());
    lista.sort();
    return lista;
}

PruebaDescargador::PruebaDescargador(const QString& origen)
{
    archivos = temporal.path() + QStringLiteral("/KVTSS");
    sitio = temporal.path() + QStringLiteral("/sitio");
    QDir().mkpath(archivos);
    QDir().mkpath(sitio);
    if (!origen.isEmpty())
        CopiarCarpeta(origen, sitio);
    servidor = std::make_unique<ServidorSitio>(sitio.toStdString());
    servidor->Iniciar();

    Opciones = RegistroOpciones{};
    Opciones.DirectorioArchivos = archivos;
    SitioWeb = QString::fromStdString(servidor->Direccion());
    Conectado = true;
    Marcado = false;
    Cancelado = false;
    SoloRevisar = false;
    DesdeConfig = false;
    UltimoTesvo = 0;
    CantTesvos = 0;
    platform::AjustesDescarga ajustes;
    ajustes.segundosConexion = 5;
    ajustes.segundosSinDatos = 2;
    platform::FijarAjustesDescarga(ajustes);
    platform::FijarHoy(QDate(2024, 3, 15));
}

PruebaDescargador::~PruebaDescargador()
{
    servidor->Detener();
    platform::CerrarConexionesDescarga();
    platform::FijarHoy(QDate());
    Fijar_Vista(nullptr);
}

QString PruebaDescargador::EnArchivos(const QString& relativa) const
{
    return archivos + QLatin1Char('/') + QString(relativa).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString PruebaDescargador::ValorCatalogo(const QString& seccion, const QString& clave) const
{
    return Leer_Catalogo(archivos, seccion, clave, QString(), ::Catalogo::Limite::Lista);
}

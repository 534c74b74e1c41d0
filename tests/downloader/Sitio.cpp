/*
 * Gives the downloader tests a private world: helpers find the sample site, copy and list folder
 * trees, build tesvo pages and name their group folders. PruebaDescargador's constructor makes a
 * files folder and a site copy under one temporary folder, and starts a server on the copy. It
 * then resets Opciones, points SitioWeb at the server, shortens the fetch time-outs and fixes
 * today at 15/03/2024. The destructor undoes this in reverse: it closes the client's connections,
 * stops the server, clears the fixed day and drops the view.
 */
#include "Sitio.h"

#include "downloader/BasHalvex.h"
#include "downloader/CheckInternetConnectionModule.h"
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
    // The macro is joined to the literal at compile time, so it must expand to a string literal.
    return QStringLiteral(ABISORA_SOURCE_DIR "/sample/site");
}

void CopiarCarpeta(const QString& origen, const QString& destino)
{
    QDir().mkpath(destino);
    // Only files are listed, hidden ones included, so empty folders of the source are not
    // recreated.
    QDirIterator it(origen, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString archivo = it.next();
        // The path below the source root, e.g. "htmtesvo/indetes1-10/tesvo001.htm", is rebuilt
        // below the destination.
        const QString relativa = QDir(origen).relativeFilePath(archivo);
        // QFile::copy makes no folders, so the parent is made first; it also never overwrites, so
        // a file already at the destination is kept.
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
    // Sorted so that tests can compare two listings regardless of the order the iterator walks
    // them.
    lista.sort();
    return lista;
}

PruebaDescargador::PruebaDescargador(const QString& origen)
{
    // Both folders live under the temporary folder and go with it when the fixture ends.
    archivos = temporal.path() + QStringLiteral("/KVTSS");
    sitio = temporal.path() + QStringLiteral("/sitio");
    QDir().mkpath(archivos);
    QDir().mkpath(sitio);
    // An empty origin leaves the served folder empty, so every page request finds nothing.
    if (!origen.isEmpty())
        CopiarCarpeta(origen, sitio);
    // The server is given the copy's path, so EnSitio can change what it serves while the test
    // runs.
    servidor = std::make_unique<ServidorSitio>(sitio.toStdString());
    servidor->Iniciar();

    // Cleared before the files folder is set, so no setting from an earlier test carries over.
    Opciones = RegistroOpciones{};
    Opciones.DirectorioArchivos = archivos;
    // The rest of the process state and the run's record are as a new program has them
    // (tests/downloader/Reinicio.cpp).
    SitioWeb = QString::fromStdString(servidor->Direccion());
    Conectado = true;
    platform::AjustesDescarga ajustes;
    // Short time-outs keep the tests that meet a silent or absent server from waiting long.
    ajustes.segundosConexion = 5;
    ajustes.segundosSinDatos = 2;
    ajustes.carpetaRaiz = archivos;
    platform::FijarAjustesDescarga(ajustes);
    // With the day fixed, every date the runs write is predictable, e.g. "15/03/2024".
    platform::FijarHoy(QDate(2024, 3, 15));
}

PruebaDescargador::~PruebaDescargador()
{
    // Closing the client's kept connections first lets the server stop without waiting for them.
    platform::CerrarConexionesDescarga();
    servidor->Detener();
    // A null date clears the fixed day for whatever runs next.
    platform::FijarHoy(QDate());
    // A run may have set a view; clearing it keeps the next test from reporting to an object that
    // is gone.
    Fijar_Vista(nullptr);
}

QString PruebaDescargador::EnArchivos(const QString& relativa) const
{
    // The argument is copied because replace changes its string in place; "a\b.htm" becomes
    // archivos + "/a/b.htm".
    return archivos + QLatin1Char('/') + QString(relativa).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString PruebaDescargador::ValorCatalogo(const QString& seccion, const QString& clave) const
{
    // An absent key reads as an empty string, which is what the tests compare against for "not
    // written".
    return Leer_Catalogo(archivos, seccion, clave, QString(), ::Catalogo::Limite::Lista);
}

QByteArray HtmlTesvo(const QString& titulo, const QStringList& imagenes, const QString& fondo)
{
    // Lines end in CRLF; the background attribute is added only when fondo is not empty.
    QString html = QStringLiteral("<html><head><title>Tesvo</title></head>\r\n<body");
    if (!fondo.isEmpty())
        html += QStringLiteral(" BACKGROUND=\"%1\"").arg(fondo);
    html += QStringLiteral(">\r\n");
    if (!imagenes.isEmpty())
        html += QStringLiteral("<img src=\"%1\" width=\"200\">\r\n").arg(imagenes.first());
    if (!titulo.isEmpty())
        html += QStringLiteral("<h5>%1</h5>\r\n").arg(titulo);
    html += QStringLiteral("<p>El mero vive entre las rocas y es muy curioso.</p>\r\n");
    // Starts at 1 because picture 0 has already been placed above the title.
    for (qsizetype i = 1; i < imagenes.size(); ++i)
        html += QStringLiteral("<p><img src=\"%1\"> Otra foto.</p>\r\n").arg(imagenes.at(i));
    html += QStringLiteral("<p>Fulvo Quenardi</p>\r\n<h5>Nota al pie</h5>\r\n</body></html>\r\n");
    // toLatin1 turns characters outside Latin-1 into '?', so titles should stay within it.
    return html.toLatin1();
}

QString Grupo(int n, const char* nombre)
{
    // Groups of ten from 1: n = 23 gives g = 2 and "htmtesvo/indetes21-30"; n = 10 gives g = 0 and
    // "indetes1-10". Integer division truncates, so n = 0 also lands in 1-10.
    const int g = (n - 1) / 10;
    return QStringLiteral("htmtesvo/%1%2-%3").arg(QLatin1String(nombre)).arg(g * 10 + 1).arg((g + 1) * 10);
}

void PruebaDescargador::EnSitio(const QString& relativa, const QByteArray& contenido) const
{
    // Unlike EnArchivos, the relative path is not normalised, so it must be given with "/".
    EscribirArchivo(sitio + QLatin1Char('/') + relativa, contenido);
}

QStringList PruebaDescargador::LineasCatalogo() const
{
    QStringList lineas;
    // Splitting on '\n' and trimming strips the '\r' of CRLF lines; blank lines are left out of
    // the result.
    for (QString linea :
         QString::fromLatin1(LeerArchivo(archivos + QStringLiteral("/Abisora.ini"))).split('\n'))
        if (!(linea = linea.trimmed()).isEmpty())
            lineas << linea;
    return lineas;
}

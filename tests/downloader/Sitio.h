#pragma once
// Support for the downloader's tests: a private environment with a files folder, the downloader's
// process state reset, and a web server on 127.0.0.1 serving a copy of a site folder.

#include "InternetFalso.h"
#include "ServidorSitio.h"
#include "common/Entorno.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& texto, std::ostream* os)
{
    *os << '"' << texto.toStdString() << '"';
}

// The sample site of the repository.
QString CarpetaSitioEjemplo();

// Copies a folder tree.
void CopiarCarpeta(const QString& origen, const QString& destino);

// Every file under a folder, as paths relative to it with "/" ("htmtesvo/indetes1-10/tesvo001.htm").
QStringList ArchivosBajo(const QString& carpeta);

// A tesvo page as the site publishes it: the photo, the title heading, two paragraphs, the signature,
// further pictures in the text, and an optional background.
QByteArray HtmlTesvo(const QString& titulo, const QStringList& imagenes, const QString& fondo = {});

// Where the harvest puts tesvo n's page folder: "htmtesvo/indetes1-10" and so on.
QString Grupo(int n, const char* nombre = "indetes");

class PruebaDescargador
{
public:
    // `sitio`: the folder to serve (copied, so a test may change it); empty serves an empty folder.
    explicit PruebaDescargador(const QString& sitio = CarpetaSitioEjemplo());
    ~PruebaDescargador();

    Entorno entorno;
    QTemporaryDir temporal;
    QString archivos; // the files folder
    QString sitio;    // the served copy of the site
    std::unique_ptr<ServidorSitio> servidor;
    InternetFalso internet;

    // The path of a file of the files folder given with "/" or "\".
    QString EnArchivos(const QString& relativa) const;
    // A value of the catalogue, as the saver's readers take it.
    QString ValorCatalogo(const QString& seccion, const QString& clave) const;
    std::vector<std::string> Pedidos() const { return servidor->Pedidos(); }
    // Puts a file on the served site ("htmtesvo/indetes1-10/tesvo001.htm").
    void EnSitio(const QString& relativa, const QByteArray& contenido) const;
    // The catalogue file's lines.
    QStringList LineasCatalogo() const;
};

/*
 * Starts programs, opens documents or URLs, and shows an about box. FijarIniciador and
 * FijarAbridor store callables in file-scope variables, and every later call checks them first, so
 * a stored callable replaces the default action for the rest of the run.
 */
#include "platform/shell.h"

#include "platform/system.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace platform {

namespace {
Iniciador iniciadorFijado;
Abridor abridorFijado;
} // namespace

void FijarIniciador(Iniciador iniciador)
{
    iniciadorFijado = std::move(iniciador);
}
void FijarAbridor(Abridor abridor)
{
    abridorFijado = std::move(abridor);
}

bool EjecutarPrograma(const QString& programa, const QStringList& argumentos, const QString& carpeta)
{
    // A stored launcher takes over entirely: the path is neither checked nor converted.
    if (iniciadorFijado)
        return iniciadorFijado(programa, argumentos, carpeta);
    const QString local = RutaLocal(programa);
    // Only an existing regular file is started, detached, in the converted working folder.
    if (!QFileInfo(local).isFile())
        return false;
    return QProcess::startDetached(local, argumentos, RutaLocal(carpeta));
}

bool AbrirDocumento(const QString& rutaOUrl)
{
    if (abridorFijado)
        return abridorFijado(rutaOUrl);
    // Text containing "://" is treated as a URL. Anything else is a local path made absolute, so a
    // relative "docs/a.txt" resolves against the current folder.
    const QUrl url = rutaOUrl.contains(QStringLiteral("://"))
                         ? QUrl(rutaOUrl)
                         : QUrl::fromLocalFile(QFileInfo(RutaLocal(rutaOUrl)).absoluteFilePath());
    return QDesktopServices::openUrl(url);
}

void MostrarAcercaDe(QWidget* padre, const QString& titulo, const QString& texto, const QIcon& icono)
{
    QMessageBox caja(padre);
    caja.setObjectName(QStringLiteral("AcercaDe"));
    caja.setWindowTitle(QStringLiteral("Acerca de ") + titulo);
    // Title and text are HTML-escaped so that markup in them shows literally; line breaks in the
    // text become <br>.
    caja.setText(QStringLiteral("<b>") + titulo.toHtmlEscaped() + QStringLiteral("</b>"));
    caja.setInformativeText(texto.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    if (!icono.isNull())
        caja.setIconPixmap(icono.pixmap(48, 48));
    caja.setStandardButtons(QMessageBox::Ok);
    caja.setWindowModality(Qt::WindowModal);
    caja.exec();
}

} // namespace platform

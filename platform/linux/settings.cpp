/*
 * Maps a registry-style key path onto an INI file under the XDG configuration folder for the user
 * or system scope, then reads or writes named values in it through QSettings. UbicacionClave
 * builds the file path on top of CarpetaConfiguracion, and both LeerValor and GrabarValores go
 * through it. LeerValor reports a value as text, number or another kind. GrabarValor is a one-pair
 * call to GrabarValores, which creates the folder first and writes every pair in a single sync.
 */
#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace platform {

namespace {

// The user scope uses XDG_CONFIG_HOME when it is set and ~/.config otherwise; any other scope uses
// the first non-empty entry of XDG_CONFIG_DIRS, or /etc/xdg when there is none.
QString CarpetaConfiguracion(Ambito ambito)
{
    if (ambito == Ambito::Usuario) {
        const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (!xdg.isEmpty())
            return xdg;
        return QDir::homePath() + QStringLiteral("/.config");
    }
    const QStringList carpetas =
        qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (!carpetas.isEmpty())
        return carpetas.first();
    return QStringLiteral("/etc/xdg");
}

} // namespace

// "SOFTWARE\KVT\Abisora - Screen Saver" is kept as <config>/KVT/Abisora - Screen Saver.conf, the
// file that QSettings itself uses for organisation "KVT" and application "Abisora - Screen Saver".
QString UbicacionClave(Ambito ambito, const QString& clave)
{
    // Example: "SOFTWARE\KVT\App" splits into SOFTWARE, KVT and App, and the leading SOFTWARE is
    // dropped whatever its case. Doubled backslashes leave no empty pieces.
    QStringList partes = clave.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!partes.isEmpty() && partes.first().compare(QLatin1String("SOFTWARE"), Qt::CaseInsensitive) == 0)
        partes.removeFirst();
    // A key with no pieces left is stored in a single file named Abisora.
    if (partes.isEmpty())
        partes << QStringLiteral("Abisora");
    // A slash inside a piece becomes an underscore, so each piece stays exactly one folder level.
    for (QString& parte : partes)
        parte.replace(QLatin1Char('/'), QLatin1Char('_'));
    return CarpetaConfiguracion(ambito) + QLatin1Char('/') + partes.join(QLatin1Char('/')) +
           QStringLiteral(".conf");
}

ValorGuardado LeerValor(Ambito ambito, const QString& clave, const QString& nombre)
{
    ValorGuardado resultado;
    const QString archivo = UbicacionClave(ambito, clave);
    // A missing or unreadable file, a parse error or an absent name each return the result
    // untouched.
    if (!QFileInfo(archivo).isReadable())
        return resultado;
    const QSettings ajustes(archivo, QSettings::IniFormat);
    if (ajustes.status() != QSettings::NoError)
        return resultado;
    const QVariant valor = ajustes.value(nombre);
    if (!valor.isValid())
        return resultado;
    switch (valor.typeId()) {
    case QMetaType::QString:
        resultado.tipo = TipoValor::Texto;
        resultado.texto = valor.toString();
        break;
    case QMetaType::QStringList:
        // An unquoted value with commas, written by hand: read it back as the one text it was.
        resultado.tipo = TipoValor::Texto;
        resultado.texto = valor.toStringList().join(QStringLiteral(", "));
        break;
    // An integer of any width is reported as Numero, with its decimal text built through
    // toLongLong.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        resultado.tipo = TipoValor::Numero;
        resultado.texto = QString::number(valor.toLongLong());
        break;
    default:
        resultado.tipo = TipoValor::Otro;
        break;
    }
    return resultado;
}

bool GrabarValor(Ambito ambito, const QString& clave, const QString& nombre, const QString& texto)
{
    return GrabarValores(ambito, clave, {{nombre, texto}});
}

bool GrabarValores(Ambito ambito, const QString& clave, const QList<std::pair<QString, QString>>& valores)
{
    const QString archivo = UbicacionClave(ambito, clave);
    // The folder must exist before QSettings can write the file; if it cannot be created, nothing
    // is written.
    if (!QDir().mkpath(QFileInfo(archivo).absolutePath()))
        return false;
    // One sync: one lock, one temporary file and one rename for all the values.
    QSettings ajustes(archivo, QSettings::IniFormat);
    for (const auto& [nombre, texto] : valores)
        ajustes.setValue(nombre, texto);
    ajustes.sync();
    // Write and lock errors only appear in status after sync, so this is where a failed write
    // turns into false.
    return ajustes.status() == QSettings::NoError;
}

} // namespace platform

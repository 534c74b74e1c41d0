#include "platform/shortcuts.h"

#include "platform/system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QPixmap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace platform {

namespace {

enum class Lugar
{
    Escritorio,
    Menu,
    Grupo
};

// The icon names that InstalarIcono gave to shortcut targets, by the target's full path.
QHash<QString, QString>& IconosInstalados()
{
    static QHash<QString, QString> iconos;
    return iconos;
}

QString RutaAbsoluta(const QString& destino)
{
    return QFileInfo(RutaLocal(destino)).absoluteFilePath();
}

// The command that opens a document: the desktop's own opener when the machine has one, else the
// first text viewer found from a short list, so that the entry works on a minimal desktop too.
QStringList AbridorDeDocumentos()
{
    struct Abridor
    {
        const char* programa;
        const char* argumento;
    };
    static const Abridor abridores[] = {
        {"xdg-open", nullptr},   {"gio", "open"},       {"gnome-text-editor", nullptr},
        {"gedit", nullptr},      {"mousepad", nullptr}, {"pluma", nullptr},
        {"xed", nullptr},        {"kwrite", nullptr},   {"kate", nullptr},
        {"featherpad", nullptr}, {"leafpad", nullptr},  {"xedit", nullptr},
        {"xmessage", "-file"},
    };
    for (const Abridor& abridor : abridores) {
        const QString ruta = QStandardPaths::findExecutable(QLatin1String(abridor.programa));
        if (ruta.isEmpty())
            continue;
        QStringList comando{ruta};
        if (abridor.argumento)
            comando << QLatin1String(abridor.argumento);
        return comando;
    }
    return {QStringLiteral("xdg-open")};
}

Lugar LugarDe(const QString& grupo)
{
    const QString nombre = grupo.trimmed();
    if (nombre.compare(QLatin1String("..\\..\\Desktop"), Qt::CaseInsensitive) == 0)
        return Lugar::Escritorio;
    if (nombre == QLatin1String(".."))
        return Lugar::Menu;
    return Lugar::Grupo;
}

// A caption or a group name becomes a file or folder name as it is; it must not climb out of its folder.
bool EsNombreDeArchivo(const QString& nombre)
{
    return !nombre.trimmed().isEmpty() && !nombre.contains(QLatin1Char('/')) && !nombre.contains(QChar(0)) &&
           nombre != QLatin1String(".") && nombre != QLatin1String("..");
}

QString CarpetaAplicaciones()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

QString CarpetaDe(Lugar lugar, const QString& grupo)
{
    switch (lugar) {
    case Lugar::Escritorio:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case Lugar::Menu:
        return CarpetaAplicaciones();
    case Lugar::Grupo:
        return CarpetaAplicaciones() + QLatin1Char('/') + grupo.trimmed();
    }
    return {};
}

QString ArchivoMenu(const QString& grupo)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/menus/applications-merged/") + grupo + QStringLiteral(".menu");
}

QString ArchivoDirectorio(const QString& grupo)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/desktop-directories/") + grupo + QStringLiteral(".directory");
}

// A value of a desktop entry: backslashes and control characters escaped, a leading blank kept.
QString ValorEntrada(QString valor)
{
    valor.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    valor.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    valor.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    valor.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    if (valor.startsWith(QLatin1Char(' ')))
        valor = QStringLiteral("\\s") + valor.mid(1);
    return valor;
}

// One argument of the Exec key: quoted when it holds a reserved character, "%" doubled so that it is
// never read as a field code.
QString ArgumentoExec(const QString& argumento)
{
    static const QString reservados = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool citar = argumento.isEmpty();
    for (const QChar c : argumento)
        citar = citar || reservados.contains(c);
    QString resultado;
    for (const QChar c : argumento) {
        if (citar && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                      c == QLatin1Char('\\')))
            resultado += QLatin1Char('\\');
        resultado += c;
    }
    if (citar)
        resultado = QLatin1Char('"') + resultado + QLatin1Char('"');
    return resultado.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

bool Escribir(const QString& archivo, const QString& texto, bool ejecutable = false)
{
    if (!QDir().mkpath(QFileInfo(archivo).absolutePath()))
        return false;
    QSaveFile salida(archivo);
    if (!salida.open(QIODevice::WriteOnly))
        return false;
    salida.write(texto.toUtf8());
    if (!salida.commit())
        return false;
    // File managers start a desktop-folder entry only when it may be executed.
    if (ejecutable)
        QFile::setPermissions(archivo, QFile::permissions(archivo) | QFileDevice::ExeOwner |
                                           QFileDevice::ExeUser | QFileDevice::ExeGroup |
                                           QFileDevice::ExeOther);
    return true;
}

// The sub-menu of a group lists the entries of the group's folder by their desktop-file ids.
bool EscribirMenu(const QString& grupo)
{
    const QStringList entradas = QDir(CarpetaDe(Lugar::Grupo, grupo))
                                     .entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    QString incluidas;
    for (const QString& entrada : entradas)
        incluidas += QStringLiteral("      <Filename>") +
                     (grupo + QLatin1Char('-') + entrada).toHtmlEscaped() + QStringLiteral("</Filename>\n");
    const QString nombre = grupo.toHtmlEscaped();
    // Menu readers parse the file as plain XML and never fetch a document type, so the declaration
    // only names the root element.
    const QString texto = QStringLiteral("<!DOCTYPE Menu>\n"
                                         "<Menu>\n"
                                         "  <Name>Applications</Name>\n"
                                         "  <Menu>\n"
                                         "    <Name>%1</Name>\n"
                                         "    <Directory>%2</Directory>\n"
                                         "    <Include>\n"
                                         "%3"
                                         "    </Include>\n"
                                         "  </Menu>\n"
                                         "</Menu>\n")
                              .arg(nombre, (grupo + QStringLiteral(".directory")).toHtmlEscaped(), incluidas);
    return Escribir(ArchivoMenu(grupo), texto);
}

bool EscribirDirectorio(const QString& grupo)
{
    return Escribir(ArchivoDirectorio(grupo), QStringLiteral("[Desktop Entry]\n"
                                                             "Type=Directory\n"
                                                             "Version=1.0\n"
                                                             "Name=%1\n"
                                                             "Icon=folder\n")
                                                  .arg(ValorEntrada(grupo)));
}

QString TextoEntrada(Lugar lugar, const QString& titulo, const QString& destino, const QString& argumentos)
{
    const QFileInfo info(RutaLocal(destino));
    const QString ruta = info.absoluteFilePath();
    const bool programa = info.isFile() && info.isExecutable();
    QString exec;
    QString icono;
    if (programa) {
        // Launchers look the program up by its path before they undo the "%%" escapes, so a program
        // whose path holds "%" is started through env, where the path is an ordinary argument.
        exec = ruta.contains(QLatin1Char('%')) ? QStringLiteral("env ") + ArgumentoExec(ruta)
                                               : ArgumentoExec(ruta);
        for (const QString& argumento :
             argumentos.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            exec += QLatin1Char(' ') + ArgumentoExec(argumento);
        icono = QStringLiteral("application-x-executable");
    } else {
        for (const QString& parte : AbridorDeDocumentos())
            exec += ArgumentoExec(parte) + QLatin1Char(' ');
        exec += ArgumentoExec(ruta);
        icono = QMimeDatabase().mimeTypeForFile(info).iconName();
    }
    icono = IconosInstalados().value(ruta, icono);
    QString texto = QStringLiteral("[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Version=1.0\n"
                                   "Name=") +
                    ValorEntrada(titulo) + QStringLiteral("\nExec=") + ValorEntrada(exec) + QLatin1Char('\n');
    if (programa)
        texto += QStringLiteral("Path=") + ValorEntrada(info.absolutePath()) + QLatin1Char('\n');
    texto += QStringLiteral("Icon=") + ValorEntrada(icono) + QStringLiteral("\nTerminal=false\n");
    // Entries of a group are placed by the group's menu file; the menu's own ones need a category.
    if (lugar == Lugar::Menu)
        texto += QStringLiteral("Categories=Utility;\n");
    return texto;
}

} // namespace

bool InstalarIcono(const QString& destino, const QString& nombre, const QIcon& icono)
{
    if (!EsNombreDeArchivo(nombre) || icono.availableSizes().isEmpty())
        return false;
    const QString tema = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/icons/hicolor/");
    bool bien = true;
    for (const QSize& tamano : icono.availableSizes()) {
        const QString carpeta = tema + QStringLiteral("%1x%2/apps").arg(tamano.width()).arg(tamano.height());
        QSaveFile archivo(carpeta + QLatin1Char('/') + nombre + QStringLiteral(".png"));
        bien = QDir().mkpath(carpeta) && archivo.open(QIODevice::WriteOnly) &&
               icono.pixmap(tamano).toImage().save(&archivo, "PNG") && archivo.commit() && bien;
    }
    if (bien)
        IconosInstalados().insert(RutaAbsoluta(destino), nombre);
    return bien;
}

QString ArchivoVinculo(const QString& grupo, const QString& titulo)
{
    return CarpetaDe(LugarDe(grupo), grupo) + QLatin1Char('/') + titulo + QStringLiteral(".desktop");
}

bool CrearGrupoProgramas(const QString& grupo)
{
    const Lugar lugar = LugarDe(grupo);
    if (lugar != Lugar::Grupo)
        return QDir().mkpath(CarpetaDe(lugar, grupo));
    if (!EsNombreDeArchivo(grupo.trimmed()))
        return false;
    const bool carpeta = QDir().mkpath(CarpetaDe(lugar, grupo));
    const bool directorio = EscribirDirectorio(grupo.trimmed());
    const bool menu = EscribirMenu(grupo.trimmed());
    return carpeta && directorio && menu;
}

bool CrearVinculo(const QString& grupo, const QString& titulo, const QString& destino,
                  const QString& argumentos)
{
    const Lugar lugar = LugarDe(grupo);
    if (!EsNombreDeArchivo(titulo) || (lugar == Lugar::Grupo && !EsNombreDeArchivo(grupo.trimmed())))
        return false;
    if (!Escribir(ArchivoVinculo(grupo, titulo), TextoEntrada(lugar, titulo, destino, argumentos),
                  lugar == Lugar::Escritorio))
        return false;
    if (lugar == Lugar::Grupo)
        return CrearGrupoProgramas(grupo);
    return true;
}

bool QuitarVinculo(const QString& grupo, const QString& titulo)
{
    const Lugar lugar = LugarDe(grupo);
    if (!EsNombreDeArchivo(titulo) || (lugar == Lugar::Grupo && !EsNombreDeArchivo(grupo.trimmed())))
        return true;
    const QString archivo = ArchivoVinculo(grupo, titulo);
    if (!QFileInfo::exists(archivo) && !QFileInfo(archivo).isSymLink())
        return true;
    if (!QFile::remove(archivo))
        return false;
    // The group's sub-menu lists the entries that are left.
    if (lugar == Lugar::Grupo && QDir(CarpetaDe(lugar, grupo)).exists())
        EscribirMenu(grupo.trimmed());
    return true;
}

// The group's folder goes when it holds no entry any more, and with it its sub-menu and its
// directory entry.
bool QuitarGrupoProgramas(const QString& grupo)
{
    if (LugarDe(grupo) != Lugar::Grupo || !EsNombreDeArchivo(grupo.trimmed()))
        return true;
    const QString nombre = grupo.trimmed();
    const QString carpeta = CarpetaDe(Lugar::Grupo, nombre);
    // A group that still holds something of the user's own is left as it is, with its sub-menu.
    if (QDir(carpeta).exists() && !QDir().rmdir(carpeta))
        return !QDir(carpeta).isEmpty();
    QFile::remove(ArchivoMenu(nombre));
    QFile::remove(ArchivoDirectorio(nombre));
    return !QFileInfo::exists(ArchivoMenu(nombre)) && !QFileInfo::exists(ArchivoDirectorio(nombre));
}

} // namespace platform

// Shortcuts: the name rules, the group argument, and the desktop entries of every row of the wizard.
#include "Instalacion.h"

#include "installer/Instalar.h"
#include "installer/Setup4.h"
#include "installer/ShortcutMaker.h"
#include "platform/shortcuts.h"
#include "platform/system.h"
#include "resources/recursos.h"
#include "shared/Opciones.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QXmlStreamReader>

namespace {

// One case for Nombre_Valido: nombre names the generated test, texto is the input, and valido is
// the expected answer.
struct CasoNombre
{
    const char* nombre;
    QString texto;
    bool valido;
};

// Makes gtest print only the case's name in test output, not the whole struct.
void PrintTo(const CasoNombre& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class NombreValido : public ::testing::TestWithParam<CasoNombre>
{
};

TEST_P(NombreValido, FollowsTheShellRules)
{
    EXPECT_EQ(Nombre_Valido(GetParam().texto), GetParam().valido);
}

const CasoNombre kCasosNombre[] = {
    {"Group", QStringLiteral("KVT - Abisora"), true},
    {"Empty", QString(), true},
    {"Length259", QString(259, QLatin1Char('a')), true},
    {"Length260", QString(260, QLatin1Char('a')), false},
    {"Backslash", QStringLiteral("KVT\\Abisora"), false},
    {"Slash", QStringLiteral("KVT/Abisora"), false},
    {"Colon", QStringLiteral("KVT: Abisora"), false},
    {"Asterisk", QStringLiteral("KVT*"), false},
    {"Question", QStringLiteral("KVT?"), false},
    {"DoubleQuote", QStringLiteral("\"KVT\""), false},
    {"LessThan", QStringLiteral("<KVT"), false},
    {"GreaterThan", QStringLiteral("KVT>"), false},
    {"Bar", QStringLiteral("KVT|Abisora"), false},
};

// Each instance is suffixed with its row's nombre, as in
// Accesos/NombreValido.FollowsTheShellRules/Length260.
INSTANTIATE_TEST_SUITE_P(Accesos, NombreValido, ::testing::ValuesIn(kCasosNombre),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Sin_Comillas trims spaces, then drops a quote at each end only when both ends have one. So
// `""dos""` loses just one pair, a lone leading quote stays, and a single `"` is left whole.
TEST(Comillas, SinComillasTrimsThenDropsOneOuterPair)
{
    EXPECT_EQ(Sin_Comillas(QStringLiteral("  \"/opt/a b/Halvex.exe\"  ")), "/opt/a b/Halvex.exe");
    EXPECT_EQ(Sin_Comillas(QStringLiteral("\"\"dos\"\"")), "\"dos\"");
    EXPECT_EQ(Sin_Comillas(QStringLiteral(" \"solo al principio ")), "\"solo al principio");
    EXPECT_EQ(Sin_Comillas(QStringLiteral("\"")), "\"");
    EXPECT_EQ(Comillas_a_Apostrofes(QStringLiteral("el \"mar\"")), "el 'mar'");
}

// "\" as the group means the top level: the desktop maps to "..\..\Desktop" and the start menu to
// "..", while a named group comes back unchanged.
TEST(GrupoVinculo, DesktopMenuAndProgramGroup)
{
    EXPECT_EQ(Grupo_Vinculo(kEscritorio, QStringLiteral("\\")), "..\\..\\Desktop");
    EXPECT_EQ(Grupo_Vinculo(kMenuInicio, QStringLiteral("\\")), "..");
    EXPECT_EQ(Grupo_Vinculo(kMenuInicio, QStringLiteral("KVT - Abisora")), "KVT - Abisora");
}

// The shortcuts of the wizard's three blocks, made over a real installation.
class Accesos : public Instalacion
{
protected:
    void SetUp() override
    {
        Instalacion::SetUp();
        PonerTodoEnOrigen();
        Crear_Directorios();
        Copiar_Programas();
    }
    // The folder where desktop entries for the desktop are written, under the test's home.
    QString Escritorio() const { return entorno.Home() + "/Desktop/"; }
    // The folder where menu entries are written; the program group is a subfolder of it.
    QString Menu() const { return entorno.Home() + "/.local/share/applications/"; }
    QString Carpeta() const { return Opciones.DirectorioArchivos; }
};

// One expected desktop entry. objetivo starts with "instalacion/" (12 characters) or "sistema/"
// (8), and the test strips that prefix. documento marks entries opened through xdg-open, and icono
// is the expected Icon= value.
struct Fila
{
    const char* archivoEntrada; // relative to the home folder
    const char* objetivo;       // "instalacion/..." or "sistema/..."
    bool documento;
    const char* icono;
};

// A folder for PATH holding stand-ins for the named commands.
QString Comandos(const Entorno& entorno, const QStringList& nombres)
{
    const QString carpeta = entorno.Raiz() + "/comandos";
    for (const QString& nombre : nombres) {
        EscribirArchivo(carpeta + '/' + nombre, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(carpeta + '/' + nombre, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // Runs after the loop so an empty list still yields the folder, as LaunchersStartTheirTargets
    // needs.
    QDir().mkpath(carpeta);
    return carpeta;
}

// PATH set to one folder for as long as it lives; the checks that run tools come after it.
class SoloComandos
{
public:
    explicit SoloComandos(const QString& carpeta) : anterior_(qgetenv("PATH"))
    {
        qputenv("PATH", carpeta.toLocal8Bit());
    }
    ~SoloComandos() { qputenv("PATH", anterior_); }

private:
    QByteArray anterior_;
};

TEST_F(Accesos, EveryRowGivesAValidEntryThatStartsTheInstalledFileWithItsIcon)
{
    SOLO_LINUX("writes the desktop entries that stand for shortcuts on Linux; windows/test_instalador.cpp "
               "checks the .lnk files");
    // Only xdg-open is present, so the readme's entries are expected to open through it.
    const QString comandos = Comandos(entorno, {"xdg-open"});
    // Icons are installed before the entries, which refer to them by name in Icon=.
    Instalar_Icono(Carpeta(), "Halvex.exe", "halvex");
    Instalar_Icono(Directorio_Sistema(), "Abisora.scr", "abisora");
    Instalar_Icono(Carpeta(), "Leeme.txt", "abisora");
    const QString grupo = QStringLiteral("KVT - Abisora");
    {
        SoloComandos solo(comandos);
        // Each program gets an entry on the desktop and at the menu's top level; the readme gets
        // one only on the desktop. All three then go into the group.
        for (int lugar : {kEscritorio, kMenuInicio}) {
            Agregar_Icono(Carpeta(), "Halvex.exe", "Actualizar Abisora", lugar, "\\", "");
            Agregar_Icono(Directorio_Sistema(), "Abisora.scr", "Abisora", lugar, "\\", "");
        }
        Agregar_Icono(Carpeta(), "Leeme.txt", "Leeme del Abisora", kEscritorio, "\\", "");
        Agregar_Icono(Carpeta(), "Halvex.exe", "Actualizar Abisora", kMenuInicio, grupo, "");
        Agregar_Icono(Directorio_Sistema(), "Abisora.scr", "Abisora", kMenuInicio, grupo, "");
        Agregar_Icono(Carpeta(), "Leeme.txt", "Leeme del Abisora", kMenuInicio, grupo, "");
    }

    // Eight rows: two programs in two places make four, the readme on the desktop makes five, and
    // the three group entries make eight.
    const Fila filas[] = {
        {"Desktop/Actualizar Abisora.desktop", "instalacion/Halvex.exe", false, "halvex"},
        {"Desktop/Abisora.desktop", "sistema/Abisora.scr", false, "abisora"},
        {"Desktop/Leeme del Abisora.desktop", "instalacion/Leeme.txt", true, "abisora"},
        {".local/share/applications/Actualizar Abisora.desktop", "instalacion/Halvex.exe", false, "halvex"},
        {".local/share/applications/Abisora.desktop", "sistema/Abisora.scr", false, "abisora"},
        {".local/share/applications/KVT - Abisora/Actualizar Abisora.desktop", "instalacion/Halvex.exe",
         false, "halvex"},
        {".local/share/applications/KVT - Abisora/Abisora.desktop", "sistema/Abisora.scr", false, "abisora"},
        {".local/share/applications/KVT - Abisora/Leeme del Abisora.desktop", "instalacion/Leeme.txt", true,
         "abisora"},
    };
    for (const Fila& fila : filas) {
        SCOPED_TRACE(fila.archivoEntrada);
        const QString entrada = entorno.Home() + '/' + fila.archivoEntrada;
        ASSERT_TRUE(QFileInfo(entrada).isFile());
        EXPECT_EQ(ErroresDeValidacion(entrada), "");
        // "sistema/Abisora.scr".mid(8) is "Abisora.scr" under Sistema();
        // "instalacion/Halvex.exe".mid(12) is "Halvex.exe" in the files folder.
        const QString objetivo = QString(fila.objetivo).startsWith("sistema/")
                                     ? Sistema() + '/' + QString(fila.objetivo).mid(8)
                                     : Instalado(QString(fila.objetivo).mid(12));
        const QStringList comando = ComandoDeEntrada(entrada);
        EXPECT_EQ(comando,
                  (fila.documento ? QStringList{comandos + "/xdg-open", objetivo} : QStringList{objetivo}));
        // The last part is always the target path, which must be an existing file.
        EXPECT_TRUE(QFileInfo(comando.last()).isFile());
        // The newlines on both sides match the whole Icon= line, so a longer icon name would not
        // pass.
        EXPECT_TRUE(LeerArchivo(entrada).contains(QByteArray("\nIcon=") + fila.icono + '\n'));
    }
    // The icons are the programs' own pictures, in the user's hicolor theme in every size carried.
    for (const char* icono : {"abisora", "halvex"}) {
        // Each PNG is compared with the program's icon rendered at that size, converted to the
        // file's pixel format so that only pixels differ.
        for (int lado : {16, 32, 48, 256}) {
            const QImage imagen(entorno.Home() +
                                QStringLiteral("/.local/share/icons/hicolor/%1x%1/apps/%2.png")
                                    .arg(lado)
                                    .arg(QLatin1String(icono)));
            EXPECT_EQ(imagen.size(), QSize(lado, lado)) << icono << ' ' << lado;
            EXPECT_EQ(imagen,
                      Icono_Programa(icono).pixmap(lado, lado).toImage().convertToFormat(imagen.format()))
                << icono << ' ' << lado;
        }
    }
    // A desktop entry on the desktop may be started from the file manager.
    EXPECT_TRUE(QFileInfo(Escritorio() + "Actualizar Abisora.desktop").isExecutable());
    // The program group is a sub-menu with its own directory file, listing the group's entries.
    const QString directorio = entorno.Home() + "/.local/share/desktop-directories/KVT - Abisora.directory";
    EXPECT_EQ(ErroresDeValidacion(directorio), "");
    EXPECT_TRUE(LeerArchivo(directorio).contains("Name=KVT - Abisora\n"));
    const QByteArray menu =
        LeerArchivo(entorno.ConfigUsuario() + "/menus/applications-merged/KVT - Abisora.menu");
    // Well-formed XML whose root is a Menu element.
    QXmlStreamReader xml(menu);
    // Skips to the first start element, whose name must be Menu.
    while (!xml.atEnd() && !xml.isStartElement())
        xml.readNext();
    EXPECT_EQ(xml.name(), QStringLiteral("Menu"));
    // Reads to the end so hasError reports malformed XML anywhere in the file.
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(menu.contains("<Name>KVT - Abisora</Name>"));
    EXPECT_TRUE(menu.contains("<Directory>KVT - Abisora.directory</Directory>"));
    // In the menu file each entry's id is the group, a hyphen, and the entry's file name.
    for (const char* id : {"KVT - Abisora-Abisora.desktop", "KVT - Abisora-Actualizar Abisora.desktop",
                           "KVT - Abisora-Leeme del Abisora.desktop"})
        EXPECT_TRUE(menu.contains(QByteArray("<Filename>") + id + "</Filename>")) << id;
}

// The readme's entry opens it with a command the machine has: the desktop's opener first, else a
// text viewer from a short list.
TEST_F(Accesos, ReadmeIsOpenedByACommandTheMachineHas)
{
    SOLO_LINUX("writes the desktop entries that stand for shortcuts on Linux; windows/test_instalador.cpp "
               "checks the .lnk files");
    struct Caso
    {
        QStringList presentes;
        QStringList abridor; // relative to the folder of commands
    };
    // The cases show the order: xdg-open, then gio open, then mousepad, then xmessage -file.
    const Caso casos[] = {
        {{"xdg-open", "gio", "mousepad"}, {"xdg-open"}},
        {{"gio", "mousepad"}, {"gio", "open"}},
        {{"mousepad", "xmessage"}, {"mousepad"}},
        {{"xmessage"}, {"xmessage", "-file"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.presentes.join(' ').toStdString());
        // The folder is removed each round so the previous case's commands are gone.
        QDir(entorno.Raiz() + "/comandos").removeRecursively();
        const QString comandos = Comandos(entorno, caso.presentes);
        {
            SoloComandos solo(comandos);
            // ".." puts the entry at the menu's top level, as Menu() plus the caption and
            // ".desktop".
            ASSERT_TRUE(platform::CrearVinculo("..", "Leeme del Abisora", Instalado("Leeme.txt"), ""));
        }
        const QString entrada = Menu() + "Leeme del Abisora.desktop";
        // The expected command is the opener's full path, its arguments, then the readme. The gio
        // case gives [comandos/gio, open, readme].
        QStringList esperado{comandos + '/' + caso.abridor.first()};
        esperado << caso.abridor.mid(1) << Instalado("Leeme.txt");
        EXPECT_EQ(ComandoDeEntrada(entrada), esperado);
        EXPECT_EQ(ErroresDeValidacion(entrada), "");
    }
}

TEST_F(Accesos, AnOlderShortcutWithTheSameCaptionIsReplaced)
{
    SOLO_LINUX("writes the desktop entries that stand for shortcuts on Linux; windows/test_instalador.cpp "
               "checks the .lnk files");
    // An entry with the same caption but an old Exec; afterwards the file runs the new target and
    // the desktop still holds one file.
    EscribirArchivo(Escritorio() + "Abisora.desktop",
                    "[Desktop Entry]\nType=Application\nName=Abisora\nExec=/viejo\n");
    Agregar_Icono(Directorio_Sistema(), "Abisora.scr", "Abisora", kEscritorio, "\\", "");
    EXPECT_EQ(ComandoDeEntrada(Escritorio() + "Abisora.desktop"), QStringList{Sistema() + "/Abisora.scr"});
    EXPECT_EQ(QDir(Escritorio()).entryList(QDir::Files).size(), 1);
}

TEST_F(Accesos, AGroupThatBreaksTheNameRulesGetsNoShortcut)
{
    // Both groups break the name rules (a colon, a backslash), so neither the menu folder nor the
    // menus configuration folder may appear.
    Agregar_Icono(Carpeta(), "Halvex.exe", "Actualizar Abisora", kMenuInicio, "KVT: Abisora", "");
    Agregar_Icono(Carpeta(), "Halvex.exe", "Actualizar Abisora", kMenuInicio, "..\\Abisora", "");
    EXPECT_FALSE(QFileInfo::exists(Menu()));
    EXPECT_FALSE(QFileInfo::exists(entorno.ConfigUsuario() + "/menus"));
}

TEST_F(Accesos, TargetAndCaptionInDoubleQuotesArePassedWithoutThem)
{
    SOLO_LINUX("writes the desktop entries that stand for shortcuts on Linux; windows/test_instalador.cpp "
               "checks the .lnk files");
    // A quote before the folder, one after the file name, and a space-padded quoted caption; the
    // entry still gets the bare caption and runs the plain installed path.
    Agregar_Icono('"' + Carpeta(), "Halvex.exe\"", "  \"Actualizar Abisora\" ", kEscritorio, "\\", "");
    EXPECT_EQ(ComandoDeEntrada(Escritorio() + "Actualizar Abisora.desktop"),
              QStringList{Instalado("Halvex.exe")});
}

TEST_F(Accesos, DesktopGroupIsRecognisedInAnyLetterCase)
{
    SOLO_LINUX("writes the desktop entries that stand for shortcuts on Linux; windows/test_instalador.cpp "
               "checks the .lnk files");
    // Upper case and surrounding spaces still select the desktop.
    Crear_Vinculo("  ..\\..\\DESKTOP ", "Abisora", Sistema() + "/Abisora.scr", "");
    EXPECT_TRUE(QFileInfo(Escritorio() + "Abisora.desktop").isFile());
}

// Paths with characters that the Exec key reserves still reach the program whole.
TEST_F(Accesos, UnusualTargetPathsAreQuoted)
{
    SOLO_LINUX("writes the desktop entries that stand for shortcuts on Linux; windows/test_instalador.cpp "
               "checks the .lnk files");
    // The folder name holds a space, double quotes, $, a backtick and %.
    const QString carpeta = entorno.Raiz() + "/a \"b\" $c `d` 100%e";
    EscribirArchivo(carpeta + "/Halvex.exe", "#!/bin/sh\n");
    QFile::setPermissions(carpeta + "/Halvex.exe", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // "/s /n" is expected back as two separate arguments.
    ASSERT_TRUE(platform::CrearVinculo("..", "Raro", carpeta + "/Halvex.exe", "/s /n"));
    const QString entrada = Menu() + "Raro.desktop";
    EXPECT_EQ(ErroresDeValidacion(entrada), "");
    // A program path with "%" is handed to env, where launchers undo the "%%" escape before using it.
    EXPECT_EQ(ComandoDeEntrada(entrada), (QStringList{"env", carpeta + "/Halvex.exe", "/s", "/n"}));
}

// The entries started as a desktop launcher starts them: each runs its target, whatever characters
// the folder holds.
TEST_F(Accesos, LaunchersStartTheirTargets)
{
    SOLO_LINUX("writes the desktop entries that stand for shortcuts on Linux; windows/test_instalador.cpp "
               "checks the .lnk files");
    // Uses gio launch as the real launcher; the case is skipped when gio is missing.
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        GTEST_SKIP() << "gio is not installed";
    const QString registro = entorno.Raiz() + "/registro";
    const QByteArray guion = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + registro.toUtf8() + "'\n";
    const QString carpeta = entorno.Raiz() + "/a \"b\" $c `d` 100%e";
    EscribirArchivo(carpeta + "/Halvex.exe", guion);
    QFile::setPermissions(carpeta + "/Halvex.exe", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EscribirArchivo(carpeta + "/Leeme.txt", "Léame\n");
    // The empty list only creates the folder; xdg-open is then written with the recording script.
    const QString comandos = Comandos(entorno, {});
    EscribirArchivo(comandos + "/xdg-open", guion);
    QFile::setPermissions(comandos + "/xdg-open", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        SoloComandos solo(comandos);
        ASSERT_TRUE(platform::CrearVinculo("..", "Actualizar", carpeta + "/Halvex.exe", "/s /n"));
        ASSERT_TRUE(platform::CrearVinculo("..", "Leeme", carpeta + "/Leeme.txt", ""));
    }
    const std::pair<const char*, QStringList> casos[] = {
        {"Actualizar", {carpeta + "/Halvex.exe", "/s", "/n"}},
        {"Leeme", {comandos + "/xdg-open", carpeta + "/Leeme.txt"}},
    };
    for (const auto& [titulo, esperado] : casos) {
        SCOPED_TRACE(titulo);
        // Removed before each launch so the wait sees only this run's record.
        QFile::remove(registro);
        QProcess lanzador;
        lanzador.start(gio, {"launch", Menu() + titulo + ".desktop"});
        ASSERT_TRUE(lanzador.waitForFinished(15000));
        EXPECT_EQ(lanzador.exitCode(), 0) << lanzador.readAllStandardError().toStdString();
        QElapsedTimer reloj;
        reloj.start();
        // Waits up to 10 s for a non-empty record, then 100 ms more before reading, giving the
        // script time to finish writing.
        while (!QFileInfo(registro).size() && reloj.elapsed() < 10000)
            QThread::msleep(50);
        QThread::msleep(100);
        EXPECT_EQ(QString::fromUtf8(LeerArchivo(registro)).split('\n', Qt::SkipEmptyParts), esperado);
    }
}

TEST_F(Accesos, CaptionsThatAreNoFileNamesAreRefused)
{
    // A caption with a path separator, or one that is "..", is refused, and nothing is written
    // beside the applications folder.
    EXPECT_FALSE(platform::CrearVinculo("..", "../fuera", Sistema() + "/Abisora.scr", ""));
    EXPECT_FALSE(platform::CrearVinculo("..", "..", Sistema() + "/Abisora.scr", ""));
    EXPECT_FALSE(QFileInfo::exists(entorno.Home() + "/.local/share/fuera.desktop"));
}

} // namespace

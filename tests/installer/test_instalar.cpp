// The installation actions: folders, copies, the active screen saver and the recorded files folder.
#include "Instalacion.h"

#include "installer/Instalar.h"
#include "platform/screensaver.h"
#include "platform/system.h"
#include "shared/Opciones.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <tuple>
#include <vector>

namespace {

QString Canonica(const QString& ruta)
{
    return QFileInfo(ruta).canonicalFilePath();
}

TEST_F(Instalacion, CreatesTheWholeFolderChainThenTheFiveSubfolders)
{
    Crear_Directorios();
    EXPECT_TRUE(QFileInfo(entorno.Raiz() + "/programas/kvt/KVTSS").isDir());
    for (const char* sub : {"htmtesvo", "fototesv", "fondos", "Botones", "Varios"})
        EXPECT_TRUE(QFileInfo(Instalado(sub)).isDir()) << sub;
}

TEST_F(Instalacion, LeavesExistingSubfoldersAndTheirFilesAlone)
{
    EscribirArchivo(Instalado("htmtesvo/indetes1-10/tesvo001.htm"), "pagina");
    Crear_Directorios();
    EXPECT_EQ(LeerArchivo(Instalado("htmtesvo/indetes1-10/tesvo001.htm")), "pagina");
    EXPECT_TRUE(QFileInfo(Instalado("Varios")).isDir());
}

// One installation run over an installer folder and an installation folder prepared by the case.
struct CasoCopia
{
    const char* nombre;
    std::vector<const char*> enOrigen;   // files the installer's folder holds
    std::vector<const char*> ocupados;   // targets taken by a folder that holds a file
    std::vector<const char*> instalados; // files expected in the installation folder afterwards
    std::vector<const char*> ausentes;   // files expected not to be there
    // What the final screen names: the step, its cause, the file and the folder it was to go to ("@"
    // for the files folder, "#" for the system folder).
    std::vector<std::tuple<FalloInstalacion::Paso, FalloInstalacion::Causa, const char*, const char*>> fallos;
    const char* sistema = "sistema"; // the system folder, under the test's folder unless absolute
};

void PrintTo(const CasoCopia& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Copia : public Instalacion, public ::testing::WithParamInterface<CasoCopia>
{
};

TEST_P(Copia, CopiesAllOrNothingAndLinksTheSystemFolderOnlyWhenAllWereCopied)
{
    SOLO_LINUX("the system folder holds a link to the installed copy on Linux; Windows copies it "
               "(windows/test_instalador.cpp)");
    const CasoCopia& caso = GetParam();
    const QString sistema =
        QDir::isAbsolutePath(caso.sistema) ? QString(caso.sistema) : entorno.Raiz() + '/' + caso.sistema;
    platform::FijarCarpetaSistema(sistema);
    for (const char* archivo : caso.enOrigen)
        PonerEnOrigen(archivo, archivo == QLatin1String("Leeme.txt") ? QByteArray("Léame\n") : QByteArray());
    for (const char* archivo : caso.ocupados)
        EscribirArchivo(Instalado(archivo) + "/dentro", "x");

    Crear_Directorios();
    Copiar_Programas();

    for (const char* archivo : caso.instalados) {
        EXPECT_EQ(LeerArchivo(Instalado(archivo)), LeerArchivo(Origen() + '/' + archivo)) << archivo;
        EXPECT_EQ(QFileInfo(Instalado(archivo)).isExecutable(),
                  QFileInfo(Origen() + '/' + archivo).isExecutable())
            << archivo;
    }
    for (const char* archivo : caso.ausentes)
        EXPECT_FALSE(QFileInfo(Instalado(archivo)).isFile()) << archivo;
    QList<FalloInstalacion> esperados;
    const QString carpeta = QDir::toNativeSeparators(platform::RutaLocal(Opciones.DirectorioArchivos));
    for (const auto& [paso, causa, que, donde] : caso.fallos)
        esperados.append(
            {paso, causa, QString(que), QString(donde).replace('@', carpeta).replace('#', sistema)});
    EXPECT_EQ(FallosInstalacion, esperados);
    EXPECT_EQ(Programas_Copiados(), caso.fallos.empty());
    EXPECT_FALSE(QFileInfo::exists(Instalado("Halvex.exe.nuevo")));
    // The system folder never leads to a program that is missing from the files folder.
    const QFileInfo enSistema(sistema + "/Abisora.scr");
    EXPECT_EQ(enSistema.exists(), caso.fallos.empty());
    if (enSistema.exists()) {
        EXPECT_EQ(enSistema.canonicalFilePath(), Canonica(Instalado("Abisora.scr")));
    }
}

constexpr auto kCopia = FalloInstalacion::Copia;
constexpr auto kFalta = FalloInstalacion::Falta;
constexpr auto kFallida = FalloInstalacion::Fallida;
constexpr auto kSinPermiso = FalloInstalacion::SinPermiso;

// /sys refuses new entries even to the superuser: a refused folder without changing permissions.
const CasoCopia kCasosCopia[] = {
    {"EverythingThere",
     {"Leeme.txt", "Abisora.scr", "Halvex.exe", "tesvocheck"},
     {},
     {"Leeme.txt", "Abisora.scr", "Halvex.exe", "tesvocheck"},
     {},
     {}},
    {"WithoutThePageCheckTool",
     {"Leeme.txt", "Abisora.scr", "Halvex.exe"},
     {},
     {"Leeme.txt", "Abisora.scr", "Halvex.exe"},
     {"tesvocheck"},
     {}},
    {"WithoutTheDownloaderNothingIsCopied",
     {"Leeme.txt", "Abisora.scr", "tesvocheck"},
     {},
     {},
     {"Leeme.txt", "Abisora.scr", "Halvex.exe", "tesvocheck"},
     {{kCopia, kFalta, "Halvex.exe", ""}}},
    {"WithoutTheReadmeAndTheScreenSaver",
     {"Halvex.exe"},
     {},
     {},
     {"Halvex.exe"},
     {{kCopia, kFalta, "Leeme.txt", ""}, {kCopia, kFalta, "Abisora.scr", ""}}},
    {"DownloaderTargetTakenByAFolder",
     {"Leeme.txt", "Abisora.scr", "Halvex.exe"},
     {"Halvex.exe"},
     {"Leeme.txt", "Abisora.scr"},
     {},
     {{kCopia, kFallida, "Halvex.exe", "@"}}},
    {"ScreenSaverTargetTakenByAFolder",
     {"Leeme.txt", "Abisora.scr", "Halvex.exe"},
     {"Abisora.scr"},
     {"Leeme.txt", "Halvex.exe"},
     {},
     {{kCopia, kFallida, "Abisora.scr", "@"}}},
    {"RefusedSystemFolder",
     {"Leeme.txt", "Abisora.scr", "Halvex.exe"},
     {},
     {"Leeme.txt", "Abisora.scr", "Halvex.exe"},
     {},
     {{kCopia, kSinPermiso, "Abisora.scr", "#"}},
     "/sys/abisora-sistema"},
};

INSTANTIATE_TEST_SUITE_P(Instalar, Copia, ::testing::ValuesIn(kCasosCopia),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The line of the final screen for each kind of failure: what was not done, where, and why.
TEST(Instalar, EachFailureIsToldWithItsCause)
{
    const struct
    {
        FalloInstalacion fallo;
        const char* texto;
    } casos[] = {
        {{FalloInstalacion::Carpeta, FalloInstalacion::SinPermiso, "C:\\KVTSS", {}},
         "Sin permiso para crear la carpeta C:\\KVTSS."},
        {{FalloInstalacion::Carpeta, FalloInstalacion::Fallida, "/x/KVTSS", {}},
         "No se pudo crear la carpeta /x/KVTSS."},
        {{FalloInstalacion::Permisos, FalloInstalacion::SinPermiso, "C:\\Archivos de programa\\KVTSS", {}},
         "Sin permiso para dejar que todos los usuarios del equipo escriban en la carpeta "
         "C:\\Archivos de programa\\KVTSS."},
        {{FalloInstalacion::Permisos, FalloInstalacion::Fallida, "D:\\KVTSS", {}},
         "No se pudo dejar que todos los usuarios del equipo escriban en la carpeta D:\\KVTSS."},
        {{FalloInstalacion::Copia, FalloInstalacion::Falta, "Halvex.exe", {}},
         "Falta Halvex.exe junto al instalador."},
        {{FalloInstalacion::Copia, FalloInstalacion::SinPermiso, "Abisora.scr", "C:\\Windows\\System32"},
         "Sin permiso para copiar Abisora.scr en C:\\Windows\\System32."},
        {{FalloInstalacion::Copia, FalloInstalacion::Fallida, "Leeme.txt", "/x/KVTSS"},
         "No se pudo copiar Leeme.txt en /x/KVTSS."},
        {{FalloInstalacion::Activacion, FalloInstalacion::SinPermiso, "/bin/Abisora.scr", {}},
         "Sin permiso para configurar el salvapantallas como activo."},
        {{FalloInstalacion::Activacion, FalloInstalacion::Fallida, "/bin/Abisora.scr", {}},
         "No se pudo configurar el salvapantallas como activo."},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(Texto_Fallo(caso.fallo), caso.texto);
}

// The installation stops, and activates nothing, when its first failure comes before the copies were
// complete: the folder, the users' rights on it or a copy; a later failure leaves the rest done.
TEST(Instalar, StopsWhenTheFirstFailureIsTheFolderItsRightsOrACopy)
{
    const struct
    {
        std::vector<FalloInstalacion::Paso> pasos;
        bool detenida;
    } casos[] = {
        {{}, false},
        {{FalloInstalacion::Carpeta}, true},
        {{FalloInstalacion::Permisos}, true},
        {{FalloInstalacion::Copia, FalloInstalacion::Activacion}, true},
        {{FalloInstalacion::Activacion}, false},
        {{FalloInstalacion::Registro, FalloInstalacion::Copia}, false},
    };
    for (const auto& caso : casos) {
        FallosInstalacion.clear();
        for (FalloInstalacion::Paso paso : caso.pasos)
            FallosInstalacion.append({paso, FalloInstalacion::Fallida, QStringLiteral("C:\\KVTSS"), {}});
        EXPECT_EQ(Instalacion_Detenida(), caso.detenida) << caso.pasos.size() << " failures";
    }
    FallosInstalacion.clear();
}

TEST_F(Instalacion, InstallingAgainReplacesOlderCopies)
{
    SOLO_LINUX("the system folder holds a link to the installed copy on Linux; Windows copies it "
               "(windows/test_instalador.cpp)");
    PonerTodoEnOrigen();
    EscribirArchivo(Instalado("Halvex.exe"), "viejo");
    EscribirArchivo(Instalado("Leeme.txt"), "viejo");
    Crear_Directorios();
    Copiar_Programas();
    EXPECT_EQ(LeerArchivo(Instalado("Halvex.exe")), LeerArchivo(Origen() + "/Halvex.exe"));
    EXPECT_EQ(LeerArchivo(Instalado("Leeme.txt")), "Léame\n");
    EXPECT_TRUE(FallosInstalacion.isEmpty());
}

// Links planted in the files folder under the names the installer writes: each is replaced by the
// new file, and nothing outside the files folder is written or created.
struct CasoEnlace
{
    const char* nombre;
    const char* enlace;   // a name inside the files folder
    const char* objetivo; // where it points, inside the outside folder
};

void PrintTo(const CasoEnlace& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Enlace : public Instalacion, public ::testing::WithParamInterface<CasoEnlace>
{
};

TEST_P(Enlace, InstallingNeverWritesThroughALinkInTheFilesFolder)
{
    SOLO_LINUX(
        "plants symbolic links; QFile::link makes shell shortcuts on Windows, which are ordinary files");
    const CasoEnlace& caso = GetParam();
    const QString fuera = entorno.Raiz() + "/fuera";
    EscribirArchivo(fuera + "/blanco", "intacto");
    PonerTodoEnOrigen();
    QDir().mkpath(Instalado(""));
    ASSERT_TRUE(QFile::link(fuera + '/' + caso.objetivo, Instalado(caso.enlace)));

    Crear_Directorios();
    Copiar_Programas();

    EXPECT_EQ(QDir(fuera).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"blanco"});
    EXPECT_EQ(LeerArchivo(fuera + "/blanco"), "intacto");
    const QString nombre = caso.enlace;
    const QFileInfo instalado(Instalado(nombre));
    if (QFileInfo::exists(Origen() + '/' + nombre)) {
        EXPECT_FALSE(instalado.isSymLink());
        EXPECT_EQ(LeerArchivo(instalado.filePath()), LeerArchivo(Origen() + '/' + nombre));
    }
    EXPECT_TRUE(Programas_Copiados());
}

const CasoEnlace kCasosEnlace[] = {
    {"DownloaderIsALinkToAFile", "Halvex.exe", "blanco"},   {"ReadmeIsALinkToAFile", "Leeme.txt", "blanco"},
    {"ScreenSaverIsADanglingLink", "Abisora.scr", "nuevo"}, {"CacheFolderIsADanglingLink", "fondos", "nuevo"},
    {"CacheFolderIsALinkToAFolder", "Varios", "."},
};

INSTANTIATE_TEST_SUITE_P(Instalar, Enlace, ::testing::ValuesIn(kCasosEnlace),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The screen saver in the system folder leads to the copy in the files folder, so that, started from
// there, it finds the files folder as its own folder.
TEST_F(Instalacion, SystemFolderScreenSaverLeadsToTheInstalledCopy)
{
    SOLO_LINUX("the system folder holds a link to the installed copy on Linux; Windows copies it "
               "(windows/test_instalador.cpp)");
    PonerTodoEnOrigen();
    EscribirArchivo(Sistema() + "/Abisora.scr", "de una instalacion anterior");
    Crear_Directorios();
    Copiar_Programas();
    const QFileInfo enSistema(Sistema() + "/Abisora.scr");
    EXPECT_TRUE(enSistema.isExecutable());
    EXPECT_EQ(enSistema.canonicalFilePath(), Canonica(Instalado("Abisora.scr")));
    EXPECT_EQ(LeerArchivo(enSistema.filePath()), LeerArchivo(Origen() + "/Abisora.scr"));
}

TEST_F(Instalacion, SystemFolderIsMadeWhenMissing)
{
    SOLO_LINUX("the system folder holds a link to the installed copy on Linux; Windows copies it "
               "(windows/test_instalador.cpp)");
    PonerTodoEnOrigen();
    platform::FijarCarpetaSistema(entorno.Raiz() + "/nuevo/bin");
    Crear_Directorios();
    Copiar_Programas();
    EXPECT_EQ(Canonica(entorno.Raiz() + "/nuevo/bin/Abisora.scr"), Canonica(Instalado("Abisora.scr")));
}

// The xscreensaver settings file before and after the activation; "@" stands for the command of the
// screen saver in the system folder.
struct CasoXScreensaver
{
    const char* nombre;
    const char* antes; // nullptr: no file
    const char* despues;
    const char* carpetaSistema = "sistema";
};

void PrintTo(const CasoXScreensaver& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class XScreensaver : public Instalacion, public ::testing::WithParamInterface<CasoXScreensaver>
{
};

TEST_P(XScreensaver, RegistersAndSelectsTheScreenSaverKeepingTheRest)
{
    SOLO_LINUX(
        "xscreensaver's program list; windows/test_instalador.cpp checks Windows' active screen saver");
    const CasoXScreensaver& caso = GetParam();
    const QString sistema = entorno.Raiz() + '/' + caso.carpetaSistema;
    platform::FijarCarpetaSistema(sistema);
    const QString archivo = entorno.Home() + "/.xscreensaver";
    if (caso.antes)
        EscribirArchivo(archivo, caso.antes);
    QString comando = sistema + "/Abisora.scr";
    if (comando.contains(' '))
        comando = '\'' + comando + '\'';
    const QByteArray esperado = QByteArray(caso.despues).replace("@", comando.toUtf8() + " /s");

    Activar_Salvapantallas();
    EXPECT_EQ(LeerArchivo(archivo).toStdString(), esperado.toStdString());
    // A second installation finds its own entry and leaves the file as it is.
    Activar_Salvapantallas();
    EXPECT_EQ(LeerArchivo(archivo).toStdString(), esperado.toStdString());
}

const CasoXScreensaver kCasosXScreensaver[] = {
    {"CreatedWhenAbsent", nullptr,
     "# XScreenSaver Preferences File\n"
     "mode:\t\tone\n"
     "selected:\t0\n"
     "programs:\t\t\t\t\t\t\t\t      \\\n"
     "\t\t\t\t\"Abisora\"  @\t\t\t\t    \\n\n"},
    {"AddedAfterTheLastProgramAndSelected",
     "# XScreenSaver Preferences File\n"
     "timeout:\t0:10:00\n"
     "mode:\t\trandom\n"
     "selected:\t-1\n"
     "textMode:\tdate\n"
     "programs:\t\t\t\t\t\t\t\t      \\\n"
     "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
     "- GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
     "\t\t\t\txmatrix -root\t\t\t\t    \\n\n"
     "\n"
     "pointerHysteresis:\t10\n",
     "# XScreenSaver Preferences File\n"
     "timeout:\t0:10:00\n"
     "mode:\t\tone\n"
     "selected:\t3\n"
     "textMode:\tdate\n"
     "programs:\t\t\t\t\t\t\t\t      \\\n"
     "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
     "- GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
     "\t\t\t\txmatrix -root\t\t\t\t    \\n\\\n"
     "\t\t\t\t\"Abisora\"  @\t\t\t\t    \\n\n"
     "\n"
     "pointerHysteresis:\t10\n"},
    {"OlderDisabledEntryReplacedInPlace",
     "mode:\t\toff\n"
     "programs:\t\t\t\t\t\t\t\t      \\\n"
     "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
     "-\t\t\t\t\"Abisora\"  /opt/viejo/Abisora.scr /s\t\t\t\t    \\n\\\n"
     "\t\t\t\txmatrix -root\t\t\t\t    \\n\n",
     "mode:\t\tone\n"
     "selected:\t1\n"
     "programs:\t\t\t\t\t\t\t\t      \\\n"
     "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
     "\"Abisora\"  @\t\t\t\t    \\n\\\n"
     "\t\t\t\txmatrix -root\t\t\t\t    \\n\n"},
    {"ListOnTheResourceLine",
     "programs: maze -root\n"
     "lock: False",
     "mode:\t\tone\n"
     "selected:\t1\n"
     "programs: maze -root\t\t    \\n\\\n"
     "\t\t\t\t\"Abisora\"  @\t\t\t\t    \\n\n"
     "lock: False"},
    {"EntrySharingALineIsRewrittenInTheUsualLayout",
     "selected: 4\n"
     "programs: \"Abisora\" /opt/viejo/Abisora.scr /s \\n  qix -root \\n\n",
     "selected: 0\n"
     "mode:\t\tone\n"
     "programs:\t\t\t\t\t\t\t\t      \\\n"
     "\t\t\t\t\"Abisora\"  @\t\t\t\t    \\n\\\n"
     "\t\t\t\tqix -root\t\t\t\t    \\n\n"},
    {"CRLFLineEndsAndContinuationsKept",
     "# XScreenSaver Preferences File\r\n"
     "mode:\t\trandom\r\n"
     "selected:\t-1\r\n"
     "programs:\t\t\t\t\t\t\t\t      \\\r\n"
     "\t\t\t\tmaze -root\t\t\t\t    \\n\\\r\n"
     "\t\t\t\txmatrix -root\t\t\t\t    \\n\r\n"
     "\r\n"
     "pointerHysteresis:\t10\r\n",
     "# XScreenSaver Preferences File\r\n"
     "mode:\t\tone\r\n"
     "selected:\t2\r\n"
     "programs:\t\t\t\t\t\t\t\t      \\\r\n"
     "\t\t\t\tmaze -root\t\t\t\t    \\n\\\r\n"
     "\t\t\t\txmatrix -root\t\t\t\t    \\n\\\r\n"
     "\t\t\t\t\"Abisora\"  @\t\t\t\t    \\n\r\n"
     "\r\n"
     "pointerHysteresis:\t10\r\n"},
    {"OlderDisabledCopyAtTheEndRemoved",
     "programs:\t\t\t\t\t\t\t\t      \\\r\n"
     "\t\t\t\t\"Abisora\"  /opt/nuevo/Abisora.scr /s\t\t\t\t    \\n\\\r\n"
     "\t\t\t\tmaze -root\t\t\t\t    \\n\\\r\n"
     "-\t\t\t\t\"Abisora\"  /opt/viejo/Abisora.scr /s\t\t\t\t    \\n\r\n"
     "lock:\t\tFalse\r\n",
     "mode:\t\tone\r\n"
     "selected:\t0\r\n"
     "programs:\t\t\t\t\t\t\t\t      \\\r\n"
     "\t\t\t\t\"Abisora\"  @\t\t\t\t    \\n\\\r\n"
     "\t\t\t\tmaze -root\t\t\t\t    \\n\r\n"
     "lock:\t\tFalse\r\n"},
    {"OlderDisabledCopySharingALineRemoved",
     "programs: maze -root \\n - Abisora.scr /s \\n\\\n"
     "\t\t\t\t\"Abisora\"  /opt/nuevo/Abisora.scr /s\t\t\t\t    \\n\n",
     "mode:\t\tone\n"
     "selected:\t1\n"
     "programs:\t\t\t\t\t\t\t\t      \\\n"
     "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
     "\t\t\t\t\"Abisora\"  @\t\t\t\t    \\n\n"},
    {"SystemFolderWithABlankIsQuoted", nullptr,
     "# XScreenSaver Preferences File\n"
     "mode:\t\tone\n"
     "selected:\t0\n"
     "programs:\t\t\t\t\t\t\t\t      \\\n"
     "\t\t\t\t\"Abisora\"  @\t\t\t\t    \\n\n",
     "mi sistema"},
};

INSTANTIATE_TEST_SUITE_P(Instalar, XScreensaver, ::testing::ValuesIn(kCasosXScreensaver),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The package's screen saver is added to the list once, enabled, and nothing else changes; an entry
// of the user's for it, even a disabled one, is kept as it is. A user without the file gets none.
TEST_F(Instalacion, PackagedScreenSaverIsListedOnceWithoutBeingSelected)
{
    SOLO_LINUX(
        "xscreensaver's program list; windows/test_instalador.cpp checks Windows' active screen saver");
    const std::pair<const char*, const char*> casos[] = {
        {nullptr, nullptr},
        {"mode:\t\trandom\r\n"
         "selected:\t1\r\n"
         "programs:\t\t\t\t\t\t\t\t      \\\r\n"
         "\t\t\t\tmaze --root\t\t\t\t    \\n\\\r\n"
         "\t\t\t\tqix --root\t\t\t\t    \\n\r\n",
         "mode:\t\trandom\r\n"
         "selected:\t1\r\n"
         "programs:\t\t\t\t\t\t\t\t      \\\r\n"
         "\t\t\t\tmaze --root\t\t\t\t    \\n\\\r\n"
         "\t\t\t\tqix --root\t\t\t\t    \\n\\\r\n"
         "\t\t\t\t\"Abisora\"  abisora --root\t\t\t\t    \\n\r\n"},
        {"programs: maze --root \\n -  \"Mi Abisora\" abisora --root --velocidad 5 \\n\n",
         "programs: maze --root \\n -  \"Mi Abisora\" abisora --root --velocidad 5 \\n\n"},
        {"mode:\t\tblank\n", "mode:\t\tblank\n"
                             "programs:\t\t\t\t\t\t\t\t      \\\n"
                             "\t\t\t\t\"Abisora\"  abisora --root\t\t\t\t    \\n\n"},
    };
    const QString archivo = entorno.Home() + "/.xscreensaver";
    for (const auto& [antes, despues] : casos) {
        SCOPED_TRACE(antes ? antes : "no file");
        QFile::remove(archivo);
        if (antes)
            EscribirArchivo(archivo, antes);
        for (int vez = 0; vez < 2; ++vez) {
            EXPECT_TRUE(platform::ListarEnXScreensaver("abisora --root"));
            EXPECT_EQ(QFileInfo::exists(archivo), despues != nullptr);
            if (despues) {
                EXPECT_EQ(LeerArchivo(archivo).toStdString(), despues);
            }
        }
    }
}

// A user without a settings file whose session runs xscreensaver gets one that starts from
// xscreensaver's own list, so listing Abisora takes no screen saver away. A daemon of another
// display does not count.
TEST_F(Instalacion, PackagedScreenSaverJoinsXScreensaversOwnListWhileItRuns)
{
    SOLO_LINUX("xscreensaver and the Debian package are Linux's");
    const QByteArray sistema = LeerArchivo("/etc/X11/app-defaults/XScreenSaver");
    ASSERT_TRUE(sistema.contains("*programs:")) << "xscreensaver is not installed";
    // The first program of xscreensaver's list.
    const QByteArray primero = sistema.mid(sistema.indexOf("*programs:")).split('\n').value(1).trimmed();
    ASSERT_FALSE(primero.isEmpty());

    // A process that the system knows by xscreensaver's name, on a display of this test only.
    const QString demonio = entorno.Raiz() + "/xscreensaver";
    ASSERT_TRUE(QFile::copy("/bin/sleep", demonio));
    const QByteArray pantalla = ":abisora-" + QByteArray::number(QCoreApplication::applicationPid());
    QProcess proceso;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert("DISPLAY", QString::fromLatin1(pantalla));
    proceso.setProcessEnvironment(variables);
    proceso.start(demonio, {"60"});
    ASSERT_TRUE(proceso.waitForStarted());
    const QByteArray pantallaAnterior = qgetenv("DISPLAY");

    const QString archivo = entorno.Home() + "/.xscreensaver";
    qputenv("DISPLAY", pantalla + "0");
    EXPECT_TRUE(platform::ListarEnXScreensaver("abisora --root"));
    EXPECT_FALSE(QFileInfo::exists(archivo)) << "a daemon of another display";
    qputenv("DISPLAY", pantalla);
    EXPECT_TRUE(platform::ListarEnXScreensaver("abisora --root"));
    const QByteArray escrito = LeerArchivo(archivo);
    EXPECT_TRUE(escrito.startsWith("# XScreenSaver Preferences File\nprograms:")) << escrito.toStdString();
    EXPECT_TRUE(escrito.contains(primero)) << escrito.toStdString();
    EXPECT_TRUE(escrito.contains("\"Abisora\"  abisora --root")) << escrito.toStdString();

    qputenv("DISPLAY", pantallaAnterior);
    proceso.kill();
    proceso.waitForFinished();
}

// As root the installer's link goes to /usr/local/bin; it never leads from there into a home or a
// temporary folder, where the copy may vanish or be replaced by a user.
TEST_F(Instalacion, NoLinkFromAFolderOfEveryUserIntoAHomeOrTemporaryFolder)
{
    SOLO_LINUX("on Windows the system folder gets a copy, not a link");
    const QString enlace =
        "/usr/local/bin/abisora-prueba-" + QString::number(QCoreApplication::applicationPid());
    EscribirArchivo(entorno.Home() + "/KVTSS/Abisora.scr", "programa");
    EXPECT_EQ(platform::PonerEnCarpetaSistema({}, entorno.Home() + "/KVTSS/Abisora.scr", enlace),
              platform::Resultado::Fallido);
    EXPECT_FALSE(QFileInfo(enlace).isSymLink());
    QFile::remove(enlace);
    // Inside the user's own folders the link is made, as for an installation by an ordinary user.
    EXPECT_EQ(platform::PonerEnCarpetaSistema({}, entorno.Home() + "/KVTSS/Abisora.scr",
                                              entorno.Home() + "/.local/bin/Abisora.scr"),
              platform::Resultado::Hecho);
    EXPECT_TRUE(QFileInfo(entorno.Home() + "/.local/bin/Abisora.scr").isSymLink());
}

} // namespace

// The installation actions: folders, copies, the active screen saver and the recorded files folder.
#include "Instalacion.h"

#include "installer/Instalar.h"
#include "platform/screensaver.h"
#include "platform/system.h"
#include "shared/Opciones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    QStringList noCopiados;              // what the final screen names
};

void PrintTo(const CasoCopia& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Copia : public Instalacion, public ::testing::WithParamInterface<CasoCopia>
{
};

TEST_P(Copia, CopiesWhatIsThereAndLinksTheSystemFolderOnlyWhenAllWereCopied)
{
    SOLO_LINUX("the system folder holds a link to the installed copy on Linux; Windows copies it "
               "(windows/test_instalador.cpp)");
    const CasoCopia& caso = GetParam();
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
    EXPECT_EQ(ArchivosNoCopiados, caso.noCopiados);
    EXPECT_EQ(Programas_Copiados(), caso.noCopiados.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Instalado("Halvex.exe.nuevo")));
    // The system folder never leads to a program that is missing from the files folder.
    const QFileInfo enSistema(Sistema() + "/Abisora.scr");
    EXPECT_EQ(enSistema.exists(), caso.noCopiados.isEmpty());
    if (enSistema.exists()) {
        EXPECT_EQ(enSistema.canonicalFilePath(), Canonica(Instalado("Abisora.scr")));
    }
}

const CasoCopia kCasosCopia[] = {
    {"EverythingThere",
     {"Leeme.txt", "Abisora.scr", "Halvex.exe", "tesvocheck"},
     {},
     {"Leeme.txt", "Abisora.scr", "Halvex.exe", "tesvocheck"},
     {},
     {}},
    {"WithoutTheDownloader",
     {"Leeme.txt", "Abisora.scr"},
     {},
     {"Leeme.txt", "Abisora.scr"},
     {"Halvex.exe", "tesvocheck"},
     {}},
    {"DownloaderTargetTakenByAFolder",
     {"Leeme.txt", "Abisora.scr", "Halvex.exe"},
     {"Halvex.exe"},
     {"Leeme.txt", "Abisora.scr"},
     {},
     {"Halvex.exe"}},
    {"ScreenSaverTargetTakenByAFolder",
     {"Leeme.txt", "Abisora.scr", "Halvex.exe"},
     {"Abisora.scr"},
     {"Leeme.txt", "Halvex.exe"},
     {},
     {"Abisora.scr"}},
};

INSTANTIATE_TEST_SUITE_P(Instalar, Copia, ::testing::ValuesIn(kCasosCopia),
                         [](const auto& info) { return std::string(info.param.nombre); });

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
    EXPECT_TRUE(ArchivosNoCopiados.isEmpty());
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
// of the user's for it, even a disabled one, is kept as it is.
TEST_F(Instalacion, PackagedScreenSaverIsListedOnceWithoutBeingSelected)
{
    SOLO_LINUX(
        "xscreensaver's program list; windows/test_instalador.cpp checks Windows' active screen saver");
    const std::pair<const char*, const char*> casos[] = {
        {nullptr, "# XScreenSaver Preferences File\n"
                  "programs:\t\t\t\t\t\t\t\t      \\\n"
                  "\t\t\t\t\"Abisora\"  abisora --root\t\t\t\t    \\n\n"},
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
    };
    const QString archivo = entorno.Home() + "/.xscreensaver";
    for (const auto& [antes, despues] : casos) {
        SCOPED_TRACE(antes ? antes : "no file");
        QFile::remove(archivo);
        if (antes)
            EscribirArchivo(archivo, antes);
        for (int vez = 0; vez < 2; ++vez) {
            EXPECT_TRUE(platform::ListarEnXScreensaver("abisora --root"));
            EXPECT_EQ(LeerArchivo(archivo).toStdString(), despues);
        }
    }
}

} // namespace

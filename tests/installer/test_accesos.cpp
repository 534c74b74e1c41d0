// Shortcuts: the name rules, the group argument, and the desktop entries of every row of the wizard.
#include "Instalacion.h"

#include "installer/Instalar.h"
#include "installer/Setup4.h"
#include "installer/ShortcutMaker.h"
#include "platform/shortcuts.h"
#include "platform/system.h"
#include "shared/Opciones.h"

#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

struct CasoNombre
{
    const char* nombre;
    QString texto;
    bool valido;
};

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

INSTANTIATE_TEST_SUITE_P(Accesos, NombreValido, ::testing::ValuesIn(kCasosNombre),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(Comillas, SinComillasTrimsThenDropsOneOuterPair)
{
    EXPECT_EQ(Sin_Comillas(QStringLiteral("  \"/opt/a b/Halvex.exe\"  ")), "/opt/a b/Halvex.exe");
    EXPECT_EQ(Sin_Comillas(QStringLiteral("\"\"dos\"\"")), "\"dos\"");
    EXPECT_EQ(Sin_Comillas(QStringLiteral(" \"solo al principio ")), "\"solo al principio");
    EXPECT_EQ(Sin_Comillas(QStringLiteral("\"")), "\"");
    EXPECT_EQ(Comillas_a_Apostrofes(QStringLiteral("el \"mar\"")), "el 'mar'");
}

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
    QString Escritorio() const { return entorno.Home() + "/Desktop/"; }
    QString Menu() const { return entorno.Home() + "/.local/share/applications/"; }
    QString Carpeta() const { return Opciones.DirectorioArchivos; }
};

struct Fila
{
    const char* archivoEntrada; // relative to the home folder
    const char* objetivo;       // "instalacion/..." or "sistema/..."
    bool documento;
};

TEST_F(Accesos, EveryRowGivesAValidEntryThatStartsTheInstalledFile)
{
    const QString grupo = QStringLiteral("KVT - Abisora");
    for (int lugar : {kEscritorio, kMenuInicio}) {
        Agregar_Icono(Carpeta(), "Halvex.exe", "Actualizar Abisora", lugar, "\\", "");
        Agregar_Icono(Directorio_Sistema(), "Abisora.scr", "Abisora", lugar, "\\", "");
    }
    Agregar_Icono(Carpeta(), "Leeme.txt", "Leeme del Abisora", kEscritorio, "\\", "");
    Agregar_Icono(Carpeta(), "Halvex.exe", "Actualizar Abisora", kMenuInicio, grupo, "");
    Agregar_Icono(Directorio_Sistema(), "Abisora.scr", "Abisora", kMenuInicio, grupo, "");
    Agregar_Icono(Carpeta(), "Leeme.txt", "Leeme del Abisora", kMenuInicio, grupo, "");

    const Fila filas[] = {
        {"Desktop/Actualizar Abisora.desktop", "instalacion/Halvex.exe", false},
        {"Desktop/Abisora.desktop", "sistema/Abisora.scr", false},
        {"Desktop/Leeme del Abisora.desktop", "instalacion/Leeme.txt", true},
        {".local/share/applications/Actualizar Abisora.desktop", "instalacion/Halvex.exe", false},
        {".local/share/applications/Abisora.desktop", "sistema/Abisora.scr", false},
        {".local/share/applications/KVT - Abisora/Actualizar Abisora.desktop", "instalacion/Halvex.exe",
         false},
        {".local/share/applications/KVT - Abisora/Abisora.desktop", "sistema/Abisora.scr", false},
        {".local/share/applications/KVT - Abisora/Leeme del Abisora.desktop", "instalacion/Leeme.txt", true},
    };
    for (const Fila& fila : filas) {
        SCOPED_TRACE(fila.archivoEntrada);
        const QString entrada = entorno.Home() + '/' + fila.archivoEntrada;
        ASSERT_TRUE(QFileInfo(entrada).isFile());
        EXPECT_EQ(ErroresDeValidacion(entrada), "");
        const QString objetivo = QString(fila.objetivo).startsWith("sistema/")
                                     ? Sistema() + '/' + QString(fila.objetivo).mid(8)
                                     : Instalado(QString(fila.objetivo).mid(12));
        const QStringList comando = ComandoDeEntrada(entrada);
        EXPECT_EQ(comando, (fila.documento ? QStringList{"xdg-open", objetivo} : QStringList{objetivo}));
        EXPECT_TRUE(QFileInfo(comando.last()).isFile());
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
    while (!xml.atEnd() && !xml.isStartElement())
        xml.readNext();
    EXPECT_EQ(xml.name(), QStringLiteral("Menu"));
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(menu.contains("<Name>KVT - Abisora</Name>"));
    EXPECT_TRUE(menu.contains("<Directory>KVT - Abisora.directory</Directory>"));
    for (const char* id : {"KVT - Abisora-Abisora.desktop", "KVT - Abisora-Actualizar Abisora.desktop",
                           "KVT - Abisora-Leeme del Abisora.desktop"})
        EXPECT_TRUE(menu.contains(QByteArray("<Filename>") + id + "</Filename>")) << id;
}

TEST_F(Accesos, AnOlderShortcutWithTheSameCaptionIsReplaced)
{
    EscribirArchivo(Escritorio() + "Abisora.desktop",
                    "[Desktop Entry]\nType=Application\nName=Abisora\nExec=/viejo\n");
    Agregar_Icono(Directorio_Sistema(), "Abisora.scr", "Abisora", kEscritorio, "\\", "");
    EXPECT_EQ(ComandoDeEntrada(Escritorio() + "Abisora.desktop"), QStringList{Sistema() + "/Abisora.scr"});
    EXPECT_EQ(QDir(Escritorio()).entryList(QDir::Files).size(), 1);
}

TEST_F(Accesos, AGroupThatBreaksTheNameRulesGetsNoShortcut)
{
    Agregar_Icono(Carpeta(), "Halvex.exe", "Actualizar Abisora", kMenuInicio, "KVT: Abisora", "");
    Agregar_Icono(Carpeta(), "Halvex.exe", "Actualizar Abisora", kMenuInicio, "..\\Abisora", "");
    EXPECT_FALSE(QFileInfo::exists(Menu()));
    EXPECT_FALSE(QFileInfo::exists(entorno.ConfigUsuario() + "/menus"));
}

TEST_F(Accesos, TargetAndCaptionInDoubleQuotesArePassedWithoutThem)
{
    Agregar_Icono('"' + Carpeta(), "Halvex.exe\"", "  \"Actualizar Abisora\" ", kEscritorio, "\\", "");
    EXPECT_EQ(ComandoDeEntrada(Escritorio() + "Actualizar Abisora.desktop"),
              QStringList{Instalado("Halvex.exe")});
}

TEST_F(Accesos, DesktopGroupIsRecognisedInAnyLetterCase)
{
    Crear_Vinculo("  ..\\..\\DESKTOP ", "Abisora", Sistema() + "/Abisora.scr", "");
    EXPECT_TRUE(QFileInfo(Escritorio() + "Abisora.desktop").isFile());
}

// Paths with characters that the Exec key reserves still reach the program whole.
TEST_F(Accesos, UnusualTargetPathsAreQuoted)
{
    const QString carpeta = entorno.Raiz() + "/a \"b\" $c `d` 100%e";
    EscribirArchivo(carpeta + "/Halvex.exe", "#!/bin/sh\n");
    QFile::setPermissions(carpeta + "/Halvex.exe", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(platform::CrearVinculo("..", "Raro", carpeta + "/Halvex.exe", "/s /n"));
    const QString entrada = Menu() + "Raro.desktop";
    EXPECT_EQ(ErroresDeValidacion(entrada), "");
    EXPECT_EQ(ComandoDeEntrada(entrada), (QStringList{carpeta + "/Halvex.exe", "/s", "/n"}));
}

TEST_F(Accesos, CaptionsThatAreNoFileNamesAreRefused)
{
    EXPECT_FALSE(platform::CrearVinculo("..", "../fuera", Sistema() + "/Abisora.scr", ""));
    EXPECT_FALSE(platform::CrearVinculo("..", "..", Sistema() + "/Abisora.scr", ""));
    EXPECT_FALSE(QFileInfo::exists(entorno.Home() + "/.local/share/fuera.desktop"));
}

} // namespace

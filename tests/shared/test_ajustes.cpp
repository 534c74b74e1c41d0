// The settings store: stored values against the loaded settings record, and the primitives.
#include "common/Entorno.h"
#include "platform/settings.h"
#include "shared/Opciones.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// The program's own folder as the settings give it: with the system's separators.
QString CarpetaDelPrograma()
{
    // Qt's application folder uses forward slashes, so it is turned into the system's separators
    // here, because the loaded default for DirectorioArchivos is compared in that form.
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

using Valores = std::map<QString, QString>;

// Writes each pair as text under kClaveAbisora in the given scope, in the map's key order.
// ASSERT_TRUE returns from this void helper on the first failed write, so later pairs are not
// written and the calling test is marked failed.
void Guardar(Ambito ambito, const Valores& valores)
{
    for (const auto& [nombre, texto] : valores)
        ASSERT_TRUE(platform::GrabarValor(ambito, kClaveAbisora, nombre, texto));
}

// One load case: the user-scope and machine-scope values to store before loading, and a check run
// on the loaded record. An empty map stores nothing in that scope.
struct CasoCarga
{
    const char* nombre;
    Valores usuario;
    Valores maquina;
    std::function<void(const RegistroOpciones&)> comprobar;
};

// Google Test calls this to print a parameter, so failure output shows the case name instead of
// the raw struct bytes.
void PrintTo(const CasoCarga& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Carga : public ::testing::TestWithParam<CasoCarga>
{
protected:
    Entorno entorno;
};

TEST_P(Carga, LoadedRecordFollowsTheStoredValues)
{
    const CasoCarga& caso = GetParam();
    Guardar(Ambito::Usuario, caso.usuario);
    Guardar(Ambito::Maquina, caso.maquina);
    // Opciones is a global record, so it is reset before each load to stop an earlier test's
    // values from passing a check here.
    Opciones = RegistroOpciones{};
    // -1 is none of the expected sizes, so a load that skipped SizeLetra would fail the checks
    // instead of silently keeping a default.
    Opciones.SizeLetra = -1; // make sure every field is really loaded
    Cargar_Opciones();
    caso.comprobar(Opciones);
}

// NoKeyAtAll sets out the defaults. The last two cases put the read limit at 1024 characters: a
// user value of 1025 counts as missing, so the machine scope's Tahoma is used instead.
const CasoCarga kCasos[] = {
    {"NoKeyAtAll",
     {},
     {},
     [](const RegistroOpciones& o) {
         EXPECT_EQ(o.SizeLetra, 10);
         EXPECT_EQ(o.FontName, "Comic Sans MS");
         EXPECT_EQ(o.VelocMov, 10);
         EXPECT_TRUE(o.HabilitarSonidos);
         EXPECT_TRUE(o.AgrandarFotos);
         EXPECT_TRUE(o.FondoTile);
         EXPECT_TRUE(o.DLArchivos);
         EXPECT_FALSE(o.FontItalic);
         EXPECT_FALSE(o.FontBold);
         EXPECT_FALSE(o.LimpiarFondo);
         EXPECT_FALSE(o.Proxy);
         EXPECT_EQ(o.TesvoAMostrar, 0);
         EXPECT_EQ(o.Rotacion, 0);
         EXPECT_EQ(o.OrdenRotacion, 0);
         EXPECT_EQ(o.Fondo, 0);
         EXPECT_EQ(o.TesvoActual, 0);
         EXPECT_EQ(o.ProxyPort, 0);
         EXPECT_EQ(o.Conectarse_a_Internet, 0);
         EXPECT_EQ(o.ProxyName, "");
         EXPECT_EQ(o.DirectorioArchivos, CarpetaDelPrograma());
     }},
    {"MachineScopeIsTheFallback",
     {},
     {{"SizeLetra", "14"}, {"FontName", "Tahoma"}, {"FontBold", "TRUE"}},
     [](const RegistroOpciones& o) {
         // Every value here comes from the machine scope alone, since the user scope is empty.
         // FontBold also shows that the exact text TRUE sets a flag.
         EXPECT_EQ(o.SizeLetra, 14);
         EXPECT_EQ(o.FontName, "Tahoma");
         EXPECT_TRUE(o.FontBold);
     }},
    {"SingleBlankInUserScopeHidesMachineScope",
     {{"SizeLetra", " "}, {"VelocMov", " "}, {"HabilitarSonidos", " "}, {"FontName", " "}, {"Fondo", " "}},
     {{"SizeLetra", "14"},
      {"VelocMov", "20"},
      {"HabilitarSonidos", "TRUE"},
      {"FontName", "Tahoma"},
      {"Fondo", "3"}},
     [](const RegistroOpciones& o) {
         EXPECT_EQ(o.SizeLetra, 10); // read as 0, which gives the default
         // The same holds for VelocMov and Fondo: a blank reads as 0, which gives the speed
         // default 10 and background 0, never the machine's 20 and 3.
         EXPECT_EQ(o.VelocMov, 10);
         EXPECT_EQ(o.Fondo, 0);
         // A blank flag is not TRUE, so it reads as false, even though the machine scope holds
         // TRUE.
         EXPECT_FALSE(o.HabilitarSonidos);
         EXPECT_EQ(o.FontName, "Comic Sans MS");
     }},
    {"FlagTestsAreExact",
     {{"FontItalic", "true"},
      {"FontBold", " TRUE"},
      {"LimpiarFondo", "TRUE"},
      {"HabilitarSonidos", "true"},
      {"AgrandarFotos", "FALSE"},
      {"FondoTile", "TRUE"},
      {"DLArchivos", "yes"},
      {"Proxy", "True"}},
     {},
     [](const RegistroOpciones& o) {
         // Only the exact uppercase TRUE sets a flag: true, True, yes and TRUE with a leading
         // blank all read as false, and FALSE turns off flags that default to true.
         EXPECT_FALSE(o.FontItalic);
         EXPECT_FALSE(o.FontBold);
         EXPECT_TRUE(o.LimpiarFondo);
         EXPECT_FALSE(o.HabilitarSonidos);
         EXPECT_FALSE(o.AgrandarFotos);
         EXPECT_TRUE(o.FondoTile);
         EXPECT_FALSE(o.DLArchivos);
         EXPECT_FALSE(o.Proxy);
     }},
    {"SpeedLimits",
     {{"VelocMov", "30"}, {"SizeLetra", "0"}},
     {},
     [](const RegistroOpciones& o) {
         // A speed of 30 is held at the maximum of 25. A size of 0 gives the default 10 rather
         // than a zero-size font.
         EXPECT_EQ(o.VelocMov, 25);
         EXPECT_EQ(o.SizeLetra, 10);
     }},
    {"SpeedZeroGivesDefault",
     {{"VelocMov", "0"}},
     {},
     [](const RegistroOpciones& o) { EXPECT_EQ(o.VelocMov, 10); }},
    {"NumbersReadFromTheStartRoundHalvesToEvenAndNarrow",
     {{"SizeLetra", "  12pt"},
      {"ProxyPort", "8080.5"},
      {"TesvoAMostrar", "abc"},
      {"Rotacion", "300"},
      {"Fondo", "-4"},
      {"Conectarse_a_Internet", "2.5"},
      {"OrdenRotacion", "1.5"}},
     {},
     [](const RegistroOpciones& o) {
         // Each number is read from the start of the value and then narrowed to its field. Leading
         // blanks and the trailing pt are ignored, so 12 is read. The fraction in 8080.5 is
         // dropped, abc gives 0, 300 is held at 255, and -4 becomes 0. The halves round to even,
         // so 2.5 gives 2 and 1.5 gives 2.
         EXPECT_EQ(o.SizeLetra, 12);
         EXPECT_EQ(o.ProxyPort, 8080);
         EXPECT_EQ(o.TesvoAMostrar, 0);
         EXPECT_EQ(o.Rotacion, 255);
         EXPECT_EQ(o.Fondo, 0);
         EXPECT_EQ(o.Conectarse_a_Internet, 2);
         EXPECT_EQ(o.OrdenRotacion, 2);
     }},
    {"OrderFromFirstResetsCurrentTesvo",
     {{"OrdenRotacion", "1"}, {"TesvoActual", "33"}},
     {},
     [](const RegistroOpciones& o) { EXPECT_EQ(o.TesvoActual, 0); }},
    {"ChosenTesvoBecomesCurrent",
     {{"OrdenRotacion", "1"}, {"TesvoActual", "33"}, {"TesvoAMostrar", "7"}},
     {},
     [](const RegistroOpciones& o) { EXPECT_EQ(o.TesvoActual, 7); }},
    {"RandomOrderKeepsCurrentTesvo",
     {{"OrdenRotacion", "0"}, {"TesvoActual", "33"}},
     {},
     [](const RegistroOpciones& o) { EXPECT_EQ(o.TesvoActual, 33); }},
    {"FilesFolderOnlyFromMachineScope",
     {{"DirectorioArchivos", "/srv/usuario"}},
     {},
     [](const RegistroOpciones& o) { EXPECT_EQ(o.DirectorioArchivos, CarpetaDelPrograma()); }},
    {"FilesFolderFromMachineScopeTrimmed",
     {},
     {{"DirectorioArchivos", "  /opt/KVTSS  "}},
     [](const RegistroOpciones& o) { EXPECT_EQ(o.DirectorioArchivos, "/opt/KVTSS"); }},
    // Never the folder the program happens to be started from.
    {"RelativeFilesFolderLiesInTheProgramsFolder",
     {},
     {{"DirectorioArchivos", "KVTSS/datos"}},
     [](const RegistroOpciones& o) {
         // A relative folder is joined to the program's folder, and the result is put into the
         // system's separators.
         EXPECT_EQ(o.DirectorioArchivos,
                   QDir::toNativeSeparators(CarpetaDelPrograma() + QStringLiteral("/KVTSS/datos")));
     }},
    {"ValueOverTheReadLimitIsMissing",
     {{"FontName", QString(1025, QLatin1Char('x'))}},
     {{"FontName", "Tahoma"}},
     [](const RegistroOpciones& o) { EXPECT_EQ(o.FontName, "Tahoma"); }},
    {"ValueAtTheReadLimitIsRead",
     {{"FontName", QString(1024, QLatin1Char('x'))}},
     {},
     [](const RegistroOpciones& o) { EXPECT_EQ(o.FontName.size(), 1024); }},
};

// The fourth argument names each instance after its case's nombre, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(Ajustes, Carga, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Proxy ports run to 65535; a port above 32767 stored by an older version as a negative 16-bit number
// reads as that port; anything else follows the number rule.
TEST(Ajustes, ProxyPortsUpTo65535AndOldNegativeValues)
{
    // Pairs of stored text and expected port. -25536 + 65536 = 40000 and -1 + 65536 = 65535. 70000
    // is above the port range and follows the number rule, so it is held at 32767. 3128.5 drops
    // its fraction, and text or an empty value gives 0.
    const std::pair<const char*, int> casos[] = {
        {"40000", 40000}, {"65535", 65535}, {"1", 1},      {"-25536", 40000}, {"-1", 65535},
        {"0", 0},         {"70000", 32767}, {"puerto", 0}, {"3128.5", 3128},  {"", 0},
    };
    for (const auto& [guardado, puerto] : casos) {
        // Constructed inside the loop, so each stored port is set up under its own Entorno.
        Entorno entorno;
        Guardar(Ambito::Usuario, {{QStringLiteral("ProxyPort"), QString::fromLatin1(guardado)}});
        Opciones = RegistroOpciones{};
        // -7 matches no expected port, so a case where the port was not assigned cannot pass.
        Opciones.ProxyPort = -7;
        // Only the connection settings are loaded here, and ProxyPort is one of them.
        Cargar_Opciones_Conexion();
        EXPECT_EQ(Opciones.ProxyPort, puerto) << guardado;
    }
}

TEST(Ajustes, SavedRecordLoadsBackAndEmptyTextIsStoredAsOneBlank)
{
    Entorno entorno;
    Opciones = RegistroOpciones{};
    Opciones.SizeLetra = 16;
    Opciones.FontItalic = true;
    Opciones.FontName = QStringLiteral("Courier New");
    Opciones.VelocMov = 5;
    Opciones.Fondo = 5;
    Opciones.HabilitarSonidos = false;
    Opciones.TesvoActual = 12;
    Opciones.ProxyName = QString();
    Opciones.ProxyPort = 3128;
    Opciones.DLArchivos = false;
    Opciones.Conectarse_a_Internet = 2;
    // Both writes are needed, because ProxyName, ProxyPort and Conectarse_a_Internet belong to the
    // connection settings rather than the display ones.
    Grabar_Opciones(Ambito::Usuario);
    Grabar_Opciones_Conexion(Ambito::Usuario);

    QString texto;
    ASSERT_TRUE(Leer_Registro(Ambito::Usuario, kClaveAbisora, QStringLiteral("ProxyName"), texto));
    // An empty proxy name is stored as one blank, and flags are stored as the exact words TRUE and
    // FALSE that the load test for flags accepts.
    EXPECT_EQ(texto, " ");
    ASSERT_TRUE(Leer_Registro(Ambito::Usuario, kClaveAbisora, QStringLiteral("FontItalic"), texto));
    EXPECT_EQ(texto, "TRUE");
    ASSERT_TRUE(Leer_Registro(Ambito::Usuario, kClaveAbisora, QStringLiteral("HabilitarSonidos"), texto));
    EXPECT_EQ(texto, "FALSE");

    const RegistroOpciones guardado = Opciones;
    Opciones = RegistroOpciones{};
    Cargar_Opciones();
    EXPECT_EQ(Opciones.SizeLetra, 16);
    EXPECT_TRUE(Opciones.FontItalic);
    EXPECT_EQ(Opciones.FontName, "Courier New");
    EXPECT_EQ(Opciones.VelocMov, 5);
    EXPECT_EQ(Opciones.Fondo, 5);
    EXPECT_FALSE(Opciones.HabilitarSonidos);
    EXPECT_EQ(Opciones.TesvoActual, 12);
    // The stored blank reads back as an empty name, so saving and loading give back the empty
    // text.
    EXPECT_EQ(Opciones.ProxyName, "");
    EXPECT_EQ(Opciones.ProxyPort, 3128);
    EXPECT_FALSE(Opciones.DLArchivos);
    EXPECT_EQ(Opciones.Conectarse_a_Internet, 2);
    // Nothing of the display or connection settings goes to the machine scope.
    ASSERT_FALSE(Leer_Registro(Ambito::Maquina, kClaveAbisora, QStringLiteral("SizeLetra"), texto));
    // texto held FALSE before this read, so the failed read is also shown to empty its output.
    EXPECT_EQ(texto, "");
}

TEST(Ajustes, FilesFolderIsWrittenToTheMachineScope)
{
    Entorno entorno;
    // The files folder goes only to the machine scope. The load test
    // FilesFolderOnlyFromMachineScope shows that a user-scope copy is ignored.
    Opciones.DirectorioArchivos = QStringLiteral("/opt/Abisora/KVTSS");
    Grabar_Directorio_Archivos();
    Opciones.DirectorioArchivos.clear();
    Cargar_Directorio_Archivos();
    EXPECT_EQ(Opciones.DirectorioArchivos, QDir::toNativeSeparators(QStringLiteral("/opt/Abisora/KVTSS")));
    // The folder must be stored as a text value, not in any other value kind.
    EXPECT_EQ(platform::LeerValor(Ambito::Maquina, kClaveAbisora, QStringLiteral("DirectorioArchivos")).tipo,
              platform::TipoValor::Texto);
}

TEST(Ajustes, BrokenOrUnreadableStoresReadAsDefaults)
{
    SOLO_LINUX("damages the store's files; the registry has none to damage");
    Entorno entorno;
    // UbicacionClave gives the path of the file that holds this scope's key, which the test then
    // overwrites directly.
    const QString usuario = platform::UbicacionClave(Ambito::Usuario, kClaveAbisora);
    const QString maquina = platform::UbicacionClave(Ambito::Maquina, kClaveAbisora);
    // Binary junk in the user's store, a machine store that cannot be read.
    EscribirArchivo(usuario, QByteArray("\x00\xff\x01[General\nSizeLetra=\x00\x00\n=\n[[[", 24));
    EscribirArchivo(maquina, "[General]\nDirectorioArchivos=/secreto\nFontName=Tahoma\n");
    // Leaving only the owner's write permission takes away read access, so the machine store
    // cannot be opened for reading.
    QFile::setPermissions(maquina, QFileDevice::WriteOwner);
    const bool legible = QFile(maquina).open(QIODevice::ReadOnly); // root reads anything
    Opciones = RegistroOpciones{};
    Cargar_Opciones();
    // The damaged user store must not stop the load. Size and speed fall back to their defaults of
    // 10.
    EXPECT_EQ(Opciones.SizeLetra, 10);
    EXPECT_EQ(Opciones.VelocMov, 10);
    // The folder check runs only when the machine file really was unreadable. Otherwise its
    // /secreto could have been loaded legitimately.
    if (!legible) {
        EXPECT_EQ(Opciones.DirectorioArchivos, CarpetaDelPrograma());
    }
}

TEST(Ajustes, NonStringValuesFollowTheReadRules)
{
    SOLO_LINUX("writes the store's file; windows/test_registro.cpp reads every kind of registry value");
    Entorno entorno;
    EscribirArchivo(platform::UbicacionClave(Ambito::Usuario, kClaveAbisora),
                    "[General]\nSizeLetra=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\f)\nFontName=Arial, Bold\n");
    // texto is given a value first, so a read that left it untouched would not pass as a correct
    // result.
    QString texto = QStringLiteral("antes");
    EXPECT_TRUE(Leer_Registro(Ambito::Usuario, kClaveAbisora, QStringLiteral("FontName"), texto));
    // The comma inside the value is kept, and the whole line is read as one text.
    EXPECT_EQ(texto, "Arial, Bold");
    texto = QStringLiteral("antes");
    EXPECT_TRUE(Leer_Registro(Ambito::Usuario, kClaveAbisora, QStringLiteral("SizeLetra"), texto));
    // A stored non-string value is returned as its text form.
    EXPECT_EQ(texto, "12");
}

} // namespace

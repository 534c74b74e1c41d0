// The installer's command line: the wizard, the unattended installation and removal, the usage.
#include "installer/Orden.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One row of the table below: a command line and how Leer_Orden must read it. Fields left out keep
// their defaults, so a row states only what differs: not silent, no folder, all three icon blocks,
// nothing refused.
struct CasoOrden
{
    const char* linea;
    OrdenInstalador::Accion accion;
    bool silencioso = false;
    // Empty means the line gave no folder.
    const char* carpeta = "";
    const char* iconos = "eip"; // the blocks asked for: e(scritorio), i(nicio), p(rogramas)
    // Checked only on Error rows. It holds the piece that was refused, trimmed: "/D=   " is
    // expected to report "/D=".
    const char* invalido = "";
};

// gtest prints a case through this PrintTo, so a failing row shows its command line rather than
// the bytes of the struct.
void PrintTo(const CasoOrden& caso, std::ostream* os)
{
    *os << '"' << caso.linea << '"';
}

class Orden : public ::testing::TestWithParam<CasoOrden>
{
};

TEST_P(Orden, ReadsTheLineAsAnAdministratorWritesIt)
{
    const CasoOrden& caso = GetParam();
    const OrdenInstalador orden = Leer_Orden(QString::fromUtf8(caso.linea));
    EXPECT_EQ(orden.accion, caso.accion);
    // An Error reading is compared only on the refused piece. Its other fields are not checked.
    if (caso.accion == OrdenInstalador::Error) {
        EXPECT_EQ(orden.invalido, QString::fromUtf8(caso.invalido));
        return;
    }
    EXPECT_EQ(orden.silencioso, caso.silencioso);
    EXPECT_EQ(orden.carpeta, QString::fromUtf8(caso.carpeta));
    // Each block is expected exactly when its letter appears. "ip" expects inicio and programas
    // but not escritorio, and "" expects none.
    const QString iconos = QString::fromLatin1(caso.iconos);
    EXPECT_EQ(orden.escritorio, iconos.contains('e'));
    EXPECT_EQ(orden.inicio, iconos.contains('i'));
    EXPECT_EQ(orden.programas, iconos.contains('p'));
}

using A = OrdenInstalador;
// A folder without /S keeps the wizard but still carries the folder. In "/S /?" help wins over
// installing, yet silencioso is still read as true.
INSTANTIATE_TEST_SUITE_P(
    Lineas, Orden,
    ::testing::Values(
        CasoOrden{"", A::Asistente}, CasoOrden{"   ", A::Asistente}, CasoOrden{"/S", A::Instalar, true},
        CasoOrden{"/s", A::Instalar, true}, CasoOrden{"/SILENT", A::Instalar, true},
        CasoOrden{"/verysilent", A::Instalar, true}, CasoOrden{"/quiet", A::Instalar, true},
        // The folder takes the rest of the line: blanks, runs of blanks, accents, other alphabets.
        CasoOrden{"/S /D=C:\\Archivos de programa\\Abisora  Instalación Ωμέγα", A::Instalar, true,
                  "C:\\Archivos de programa\\Abisora  Instalación Ωμέγα"},
        CasoOrden{"/S /D=\"C:\\Program Files\\KVTSS\"", A::Instalar, true, "C:\\Program Files\\KVTSS"},
        CasoOrden{"/S \"/D=C:\\Program Files\\KVTSS\"", A::Instalar, true, "C:\\Program Files\\KVTSS"},
        // What follows /D= is the folder, even when it looks like a switch.
        CasoOrden{"/S /D=C:\\x /ICONOS=ninguno", A::Instalar, true, "C:\\x /ICONOS=ninguno"},
        CasoOrden{"/D=C:\\KVTSS", A::Asistente, false, "C:\\KVTSS"},
        CasoOrden{"/S /ICONOS=ninguno", A::Instalar, true, "", ""},
        CasoOrden{"/S /ICONOS=Escritorio", A::Instalar, true, "", "e"},
        CasoOrden{"/ICONOS=programas,inicio /S", A::Instalar, true, "", "ip"},
        CasoOrden{"/DESINSTALAR", A::Desinstalar}, CasoOrden{"/desinstalar /S", A::Desinstalar, true},
        CasoOrden{"/S /UNINSTALL /D=C:\\Mis Programas\\KVTSS", A::Desinstalar, true,
                  "C:\\Mis Programas\\KVTSS"},
        CasoOrden{"/?", A::Ayuda}, CasoOrden{"--help", A::Ayuda}, CasoOrden{"-h", A::Ayuda},
        CasoOrden{"/S /?", A::Ayuda, true},
        // Anything else is refused, so that a typing mistake never installs with defaults.
        CasoOrden{"/X", A::Error, false, "", "eip", "/X"},
        CasoOrden{"/S /SUPPRESSMSGBOXES", A::Error, false, "", "eip", "/SUPPRESSMSGBOXES"},
        CasoOrden{"/ICONOS=barra", A::Error, false, "", "eip", "/ICONOS=barra"},
        CasoOrden{"/D=", A::Error, false, "", "eip", "/D="},
        CasoOrden{"/D=   ", A::Error, false, "", "eip", "/D="},
        CasoOrden{"instalar", A::Error, false, "", "eip", "instalar"}));

TEST(Uso, NamesEverySwitchAndTheExitStatuses)
{
    const QString uso = Texto_Uso();
    // Each piece goes into the failure message, so the missing switch or file name is named.
    for (const char* parte : {"/S", "/D=", "/ICONOS=", "/DESINSTALAR", "--help", "/?", "Instalador.log"})
        EXPECT_TRUE(uso.contains(QLatin1String(parte))) << parte;
    EXPECT_FALSE(uso.contains(QStringLiteral("Todo lo elige en su ventana")));
}

} // namespace

// Every account of the computer: the files folder opened to the local Users group, the screen saver
// written into a signed-in user's own settings through HKEY_USERS, and the Active Setup entries whose
// commands, run as Windows runs them at a sign-in, activate it for that user.
#include "Comun.h"

#include "common/Entorno.h"

#include "platform/screensaver.h"
#include "platform/shortcuts.h"
#include "platform/windows/cuentas.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <string>

using namespace platform;

namespace {

// An access list made from SDDL text, for as long as the object lives.
struct Lista
{
    explicit Lista(const char* sddl)
    {
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor,
                                                                    nullptr)) {
            ADD_FAILURE() << "not SDDL: " << sddl;
            return;
        }
        BOOL presente = FALSE;
        BOOL porDefecto = FALSE;
        ::GetSecurityDescriptorDacl(descriptor, &presente, &dacl, &porDefecto);
    }
    ~Lista() { ::LocalFree(descriptor); }
    Lista(const Lista&) = delete;
    Lista& operator=(const Lista&) = delete;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
};

struct Entrada
{
    DWORD derechos = 0;
    DWORD herencia = 0;
    bool operator==(const Entrada&) const = default;
};

void PrintTo(const Entrada& entrada, std::ostream* os)
{
    *os << std::hex << "{derechos 0x" << entrada.derechos << ", herencia 0x" << entrada.herencia << "}";
}

// The explicit entries of a list that allow something to the well-known group `tipo`, joined.
Entrada EntradasDe(PACL dacl, WELL_KNOWN_SID_TYPE tipo)
{
    Entrada resultado;
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD largo = sizeof sid;
    ::CreateWellKnownSid(tipo, nullptr, sid, &largo);
    ULONG cuantas = 0;
    EXPLICIT_ACCESS_W* entradas = nullptr;
    if (::GetExplicitEntriesFromAclW(dacl, &cuantas, &entradas) != ERROR_SUCCESS)
        return resultado;
    for (ULONG i = 0; i < cuantas; ++i) {
        const TRUSTEE_W& quien = entradas[i].Trustee;
        if (quien.TrusteeForm == TRUSTEE_IS_SID && ::EqualSid(quien.ptstrName, sid) &&
            entradas[i].grfAccessMode == GRANT_ACCESS) {
            resultado.derechos |= entradas[i].grfAccessPermissions;
            resultado.herencia |= entradas[i].grfInheritance;
        }
    }
    ::LocalFree(entradas);
    return resultado;
}

TEST(Cuentas, WhenEveryUserCanAlreadyModifyAFolder)
{
    const struct
    {
        const char* sddl;
        bool carpeta;
        bool permite;
    } casos[] = {
        // Modify (0x1301bf) for Users, inherited by files and sub-folders.
        {"D:(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;BU)", true, true},
        // Everyone and Authenticated Users are groups every user is in; full control holds modify.
        {"D:(A;OICI;FA;;;WD)", true, true},
        {"D:(A;OICI;0x1301bf;;;AU)", true, true},
        // Generic rights stand for the file rights they map to.
        {"D:(A;OICI;GA;;;BU)", true, true},
        // Read and run only, or write without delete.
        {"D:(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)", true, false},
        {"D:(A;OICI;FRFW;;;BU)", true, false},
        // For the folder alone: what the downloader makes in it would not be the users' to change.
        {"D:(A;;0x1301bf;;;BU)", true, false},
        {"D:(A;;0x1301bf;;;BU)", false, true},
        // Only for what is made inside, not for the folder itself.
        {"D:(A;OICIIO;0x1301bf;;;BU)", true, false},
        // Administrators and the system are not every user.
        {"D:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)", true, false},
        // An entry that denies writing wins.
        {"D:(D;OICI;FW;;;BU)(A;OICI;FA;;;WD)", true, false},
        // An empty list allows nothing.
        {"D:", true, false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(UsuariosPuedenModificar(Lista(caso.sddl).dacl, caso.carpeta), caso.permite) << caso.sddl;
    // No list at all allows everything (Wine reads "D:NO_ACCESS_CONTROL" as an empty list, so it is
    // not in the table).
    EXPECT_TRUE(UsuariosPuedenModificar(nullptr, true));
}

// The list a folder gets. Wine keeps no access list of its own for a file: it answers with one made
// from the Unix permissions (the system and the owner in full, Everyone read and run) and turns a new
// one back into those permissions, dropping an entry for Users. So the new list is checked here as it
// is handed to the system.
TEST(Cuentas, TheUsersGroupIsGivenModifyRightsInheritedByWhatTheFolderHolds)
{
    constexpr DWORD kHeredan = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    constexpr DWORD kLeer = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
    const struct
    {
        const char* sddl;
        bool carpeta;
        Resultado resultado;
        bool nueva;
        Entrada usuarios; // in the new list
    } casos[] = {
        // As a folder under Program Files is: administrators and the system may write, users read.
        {"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FRFX;;;BU)",
         true,
         Resultado::Hecho,
         true,
         {kModificar | kLeer, kHeredan}},
        {"D:P(A;OICI;FA;;;BA)", true, Resultado::Hecho, true, {kModificar, kHeredan}},
        // A file gets the rights for itself only.
        {"D:P(A;;FA;;;BA)", false, Resultado::Hecho, true, {kModificar, NO_INHERITANCE}},
        // Already every user's: nothing to write.
        {"D:P(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;BU)", true, Resultado::Hecho, false, {}},
        {"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;WD)", true, Resultado::Hecho, false, {}},
        // Writing denied to users by an administrator: an added entry would not open it.
        {"D:P(D;OICI;FW;;;BU)(A;OICI;FA;;;BA)", true, Resultado::Fallido, false, {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.sddl);
        const Lista lista(caso.sddl);
        PACL nueva = nullptr;
        EXPECT_EQ(ListaAbiertaAUsuarios(lista.dacl, caso.carpeta, nueva), caso.resultado);
        ASSERT_EQ(nueva != nullptr, caso.nueva);
        if (!nueva)
            continue;
        EXPECT_EQ(EntradasDe(nueva, WinBuiltinUsersSid), caso.usuarios);
        // The administrators' entry stays, and the new list is every user's to modify.
        EXPECT_EQ(EntradasDe(nueva, WinBuiltinAdministratorsSid).derechos, DWORD(FILE_ALL_ACCESS));
        EXPECT_TRUE(UsuariosPuedenModificar(nueva, caso.carpeta));
        ::LocalFree(nueva);
    }
}

TEST(Cuentas, AFolderIsOpenedWhenItIsThere)
{
    const QTemporaryDir raiz;
    const QString carpeta = raiz.path() + QStringLiteral("/Archivos de programa/KVTSS");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    EXPECT_EQ(AbrirCarpetaAUsuarios(carpeta), Resultado::Hecho);
    EXPECT_EQ(AbrirCarpetaAUsuarios(raiz.path() + QStringLiteral("/no esta")), Resultado::Fallido);
}

// Wine has one user, and that user's settings under HKEY_USERS are the ones HKEY_CURRENT_USER shows.
// Wine has no shell window either (GetShellWindow answers none), so the user of a window is asked of
// one of this program's own.
TEST(Cuentas, TheSignedInUsersSettingsAreReachedThroughHkeyUsers)
{
    const QString propio = UsuarioPropio();
    ASSERT_TRUE(propio.startsWith(QLatin1String("S-1-5-21-"))) << propio.toStdString();
    const HWND ventana =
        ::CreateWindowExW(0, L"STATIC", L"Abisora", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(UsuarioDeVentana(ventana), propio);
    ::DestroyWindow(ventana);
    EXPECT_EQ(UsuarioDeVentana(nullptr), QString());
    EXPECT_TRUE(UsuariosCargados().contains(propio));

    Correr("reg.exe",
           {"add", "HKCU\\Control Panel\\Desktop", "/v", "SCRNSAVE.EXE", "/d", "C:\\otro.scr", "/f"});
    ASSERT_TRUE(ActivarParaUsuario(propio, QStringLiteral("C:\\WINDOWS\\SYSTEM32\\ABISORA.SCR")));
    EXPECT_EQ(ConsultarReg("HKCU\\Control Panel\\Desktop", "SCRNSAVE.EXE").second,
              "C:\\WINDOWS\\SYSTEM32\\ABISORA.SCR");
    EXPECT_EQ(ConsultarReg("HKCU\\Control Panel\\Desktop", "ScreenSaveActive").second, "1");
    // A name that would climb out of the user's settings is refused.
    EXPECT_FALSE(ActivarParaUsuario(QStringLiteral(".DEFAULT\\..\\otro"), QStringLiteral("C:\\x.scr")));
    EXPECT_FALSE(ActivarParaUsuario(QString(), QStringLiteral("C:\\x.scr")));
}

// Runs a command line as Windows runs an Active Setup command at a user's sign-in; its exit status.
int EjecutarOrden(const QString& orden)
{
    std::wstring linea = orden.toStdWString();
    STARTUPINFOW inicio = {};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION proceso = {};
    if (!::CreateProcessW(nullptr, linea.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &inicio, &proceso))
        return -1;
    ::WaitForSingleObject(proceso.hProcess, 60000);
    DWORD codigo = 1;
    ::GetExitCodeProcess(proceso.hProcess, &codigo);
    ::CloseHandle(proceso.hThread);
    ::CloseHandle(proceso.hProcess);
    return static_cast<int>(codigo);
}

TEST(Cuentas, ActiveSetupActivatesTheScreenSaverForAUserAtSignInAndGoesWithTheRemoval)
{
    const QString id = QStringLiteral("AbisoraPrueba");
    const QString programa = QStringLiteral("C:\\WINDOWS\\SYSTEM32\\ABISORA.SCR");
    ASSERT_EQ(ActivarAlIniciarSesion(id, QStringLiteral("Abisora"), QStringLiteral("1.2.3"), programa),
              Resultado::Hecho);
    const QStringList claves = ClavesActiveSetup(id);
    ASSERT_EQ(claves.size(), 2);
    QStringList ordenes;
    for (const QString& clave : claves) {
        SCOPED_TRACE(clave.toStdString());
        const QString hklm = QStringLiteral("HKLM\\") + clave;
        EXPECT_TRUE(
            Correr("reg.exe", {"query", hklm, "/ve"}).texto.contains(QLatin1String("REG_SZ    Abisora")));
        EXPECT_EQ(ConsultarReg(hklm, "Version").second, "1,2,3,0");
        EXPECT_EQ(ConsultarReg(hklm, "IsInstalled"), std::make_pair(QString("REG_DWORD"), QString("0x1")));
        // The user who installed has it already, and is marked so.
        EXPECT_EQ(ConsultarReg(QStringLiteral("HKCU\\") + clave, "Version").second, "1,2,3,0");
        ordenes << ConsultarReg(hklm, "StubPath").second;
    }

    // Another user signing in: their settings name another screen saver, switched off.
    Correr("reg.exe",
           {"add", "HKCU\\Control Panel\\Desktop", "/v", "SCRNSAVE.EXE", "/d", "C:\\otro.scr", "/f"});
    Correr("reg.exe", {"add", "HKCU\\Control Panel\\Desktop", "/v", "ScreenSaveActive", "/d", "0", "/f"});
    for (const QString& orden : ordenes)
        EXPECT_EQ(EjecutarOrden(orden), 0) << orden.toStdString();
    EXPECT_EQ(ConsultarReg("HKCU\\Control Panel\\Desktop", "SCRNSAVE.EXE").second, programa);
    EXPECT_EQ(ConsultarReg("HKCU\\Control Panel\\Desktop", "ScreenSaveActive").second, "1");

    EXPECT_EQ(QuitarActivacionAlIniciarSesion(id), Resultado::Hecho);
    for (const QString& clave : claves) {
        EXPECT_NE(Correr("reg.exe", {"query", QStringLiteral("HKLM\\") + clave}).codigo, 0)
            << clave.toStdString();
        EXPECT_NE(Correr("reg.exe", {"query", QStringLiteral("HKCU\\") + clave}).codigo, 0)
            << clave.toStdString();
    }
    // Twice is as good as once.
    EXPECT_EQ(QuitarActivacionAlIniciarSesion(id), Resultado::Hecho);
}

// Shortcuts are every user's: they go to the all-users folders, and one an earlier installation left
// in the installing account's own folders is replaced, then removed with the rest.
TEST(Cuentas, ShortcutsGoToTheAllUsersFoldersAndOnesLeftInTheAccountsOwnGo)
{
    const auto carpeta = [](int numero) {
        wchar_t ruta[MAX_PATH + 1] = {};
        return SUCCEEDED(::SHGetFolderPathW(nullptr, numero, nullptr, 0, ruta))
                   ? QString::fromWCharArray(ruta)
                   : QString();
    };
    const QString grupo = QStringLiteral("KVT - Prueba cuentas");
    const QString destino = carpeta(CSIDL_SYSTEM) + QStringLiteral("\\reg.exe");
    const struct
    {
        QString grupo;
        QString comun;
        QString propia;
    } casos[] = {
        {QStringLiteral("..\\..\\Desktop"), carpeta(CSIDL_COMMON_DESKTOPDIRECTORY),
         carpeta(CSIDL_DESKTOPDIRECTORY)},
        {QStringLiteral(".."), carpeta(CSIDL_COMMON_STARTMENU), carpeta(CSIDL_STARTMENU)},
        {grupo, carpeta(CSIDL_COMMON_PROGRAMS) + QLatin1Char('\\') + grupo,
         carpeta(CSIDL_PROGRAMS) + QLatin1Char('\\') + grupo},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.grupo.toStdString());
        ASSERT_NE(caso.comun.compare(caso.propia, Qt::CaseInsensitive), 0);
        const QString comun = caso.comun + QStringLiteral("\\Prueba cuentas.lnk");
        const QString propia = caso.propia + QStringLiteral("\\Prueba cuentas.lnk");
        EXPECT_EQ(QDir::toNativeSeparators(platform::ArchivoVinculo(caso.grupo, "Prueba cuentas")), comun);

        EscribirArchivo(QDir::fromNativeSeparators(propia), "de una instalación anterior");
        ASSERT_TRUE(platform::CrearVinculo(caso.grupo, "Prueba cuentas", destino, ""));
        EXPECT_TRUE(QFileInfo(comun).isFile());
        EXPECT_FALSE(QFileInfo::exists(propia));

        EscribirArchivo(QDir::fromNativeSeparators(propia), "de una instalación anterior");
        EXPECT_TRUE(platform::QuitarVinculo(caso.grupo, "Prueba cuentas"));
        EXPECT_FALSE(QFileInfo::exists(comun));
        EXPECT_FALSE(QFileInfo::exists(propia));
    }
    EXPECT_TRUE(platform::QuitarGrupoProgramas(grupo));
    EXPECT_FALSE(QFileInfo::exists(casos[2].comun));
    EXPECT_FALSE(QFileInfo::exists(casos[2].propia));
}

} // namespace

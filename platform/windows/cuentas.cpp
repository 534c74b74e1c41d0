// Serving every account of the computer: the files folder opened to the local Users group, the active
// screen saver written for the user signed in at the desktop when the installer runs under another
// account, and Active Setup, which gives it to every other user at their next sign-in.
#include "platform/windows/cuentas.h"

#include "platform/screensaver.h"
#include "platform/system.h"
#include "platform/windows/carpetas.h"
#include "platform/windows/registro.h"

#include <QDir>

#include <aclapi.h>
#include <sddl.h>

#include <string>

namespace platform {

namespace {

std::wstring Ancha(const QString& texto)
{
    return texto.toStdWString();
}

// A well-known SID, built from its number and never from its name (which depends on the language).
struct SidConocido
{
    explicit SidConocido(WELL_KNOWN_SID_TYPE tipo)
    {
        DWORD largo = sizeof datos;
        hecho = ::CreateWellKnownSid(tipo, nullptr, datos, &largo);
    }
    PSID sid() { return hecho ? static_cast<PSID>(datos) : nullptr; }
    BYTE datos[SECURITY_MAX_SID_SIZE] = {};
    bool hecho = false;
};

// True when `sid` is a group every user of the computer belongs to.
bool EsDeTodos(PSID sid)
{
    for (WELL_KNOWN_SID_TYPE tipo : {WinBuiltinUsersSid, WinAuthenticatedUserSid, WinWorldSid}) {
        SidConocido conocido(tipo);
        if (conocido.sid() && ::EqualSid(conocido.sid(), sid))
            return true;
    }
    return false;
}

// The rights an entry gives, with the generic ones turned into the file rights they stand for.
DWORD Derechos(ACCESS_MASK mascara)
{
    GENERIC_MAPPING archivo = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    ::MapGenericMask(&mascara, &archivo);
    return mascara;
}

QString TextoDeSid(PSID sid)
{
    wchar_t* texto = nullptr;
    if (!sid || !::ConvertSidToStringSidW(sid, &texto))
        return {};
    const QString resultado = QString::fromWCharArray(texto);
    ::LocalFree(texto);
    return resultado;
}

QString UsuarioDeToken(HANDLE token)
{
    DWORD largo = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &largo);
    if (largo == 0)
        return {};
    std::string datos(largo, '\0');
    if (!::GetTokenInformation(token, TokenUser, datos.data(), largo, &largo))
        return {};
    return TextoDeSid(reinterpret_cast<TOKEN_USER*>(datos.data())->User.Sid);
}

QString UsuarioDeProceso(HANDLE proceso)
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(proceso, TOKEN_QUERY, &token))
        return {};
    const QString usuario = UsuarioDeToken(token);
    ::CloseHandle(token);
    return usuario;
}

// The key `clave` of `raiz` opened for writing, made when it is missing; null when it cannot be.
HKEY AbrirParaGrabar(HKEY raiz, const std::wstring& clave)
{
    HKEY llave = nullptr;
    return ::RegCreateKeyExW(raiz, clave.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                             &llave, nullptr) == ERROR_SUCCESS
               ? llave
               : nullptr;
}

bool GrabarTexto(HKEY raiz, const std::wstring& clave, const wchar_t* nombre, const QString& texto)
{
    HKEY llave = AbrirParaGrabar(raiz, clave);
    const bool hecho = llave && platform::GrabarTexto(llave, nombre, texto);
    if (llave)
        ::RegCloseKey(llave);
    return hecho;
}

bool GrabarNumero(HKEY raiz, const std::wstring& clave, const wchar_t* nombre, DWORD numero)
{
    HKEY llave = AbrirParaGrabar(raiz, clave);
    const bool hecho = llave && platform::GrabarNumero(llave, nombre, numero);
    if (llave)
        ::RegCloseKey(llave);
    return hecho;
}

Resultado BorrarArbolRegistro(HKEY raiz, const std::wstring& clave)
{
    const LONG estado = ::RegDeleteTreeW(raiz, clave.c_str());
    if (estado == ERROR_FILE_NOT_FOUND || estado == ERROR_PATH_NOT_FOUND)
        return Resultado::Hecho;
    const Resultado resultado = SegunError(static_cast<DWORD>(estado));
    return resultado == Resultado::Hecho && estado != ERROR_SUCCESS ? Resultado::Fallido : resultado;
}

const std::wstring kActiveSetup = L"Software\\Microsoft\\Active Setup\\Installed Components\\";
const std::wstring kEscritorio = L"Control Panel\\Desktop";

// The two values of a user's own settings that make a screen saver the active one.
struct ValorDeUsuario
{
    const char* sufijo; // of the Active Setup entry that writes it
    const wchar_t* nombre;
};
const ValorDeUsuario kValoresDeUsuario[] = {{".ScreenSaveActive", L"ScreenSaveActive"},
                                            {".SCRNSAVE.EXE", L"SCRNSAVE.EXE"}};

// Active Setup compares versions written with commas: "1,0,0,0".
QString VersionConComas(const QString& version)
{
    QStringList numeros = version.split(QLatin1Char('.'));
    while (numeros.size() < 4)
        numeros << QStringLiteral("0");
    return numeros.mid(0, 4).join(QLatin1Char(','));
}

// The command that writes one value into the settings of the user who signs in. Windows' reg.exe runs
// as that user without asking for an administrator (the installer itself must be one, and Windows would
// not start it at a standard user's sign-in), and needs no file that some user could change.
QString OrdenDeValor(const wchar_t* nombre, const QString& valor)
{
    return QLatin1Char('"') + CarpetaSistemaDeWindows() + QStringLiteral("\\reg.exe\" add \"HKCU\\") +
           QString::fromStdWString(kEscritorio) + QStringLiteral("\" /v ") + QString::fromWCharArray(nombre) +
           QStringLiteral(" /t REG_SZ /d \"") + valor + QStringLiteral("\" /f");
}

} // namespace

namespace {

// True when an entry of the list denies every user (one of their groups) writing or deleting.
bool NiegaEscritura(PACL dacl)
{
    ACL_SIZE_INFORMATION tamano = {};
    if (!dacl || !::GetAclInformation(dacl, &tamano, sizeof tamano, AclSizeInformation))
        return false;
    for (DWORD i = 0; i < tamano.AceCount; ++i) {
        void* entrada = nullptr;
        if (!::GetAce(dacl, i, &entrada))
            return false;
        auto* ace = static_cast<ACCESS_DENIED_ACE*>(entrada);
        if (ace->Header.AceType == ACCESS_DENIED_ACE_TYPE && !(ace->Header.AceFlags & INHERIT_ONLY_ACE) &&
            EsDeTodos(&ace->SidStart) &&
            (Derechos(ace->Mask) & (FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE)))
            return true;
    }
    return false;
}

} // namespace

bool UsuariosPuedenModificar(PACL dacl, bool carpeta)
{
    if (!dacl)
        return true;
    ACL_SIZE_INFORMATION tamano = {};
    if (!::GetAclInformation(dacl, &tamano, sizeof tamano, AclSizeInformation) || NiegaEscritura(dacl))
        return false;
    constexpr BYTE kHeredable = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    for (DWORD i = 0; i < tamano.AceCount; ++i) {
        void* entrada = nullptr;
        if (!::GetAce(dacl, i, &entrada))
            return false;
        auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entrada);
        // An entry only for what is made in the folder says nothing of the folder itself.
        if (ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && !(ace->Header.AceFlags & INHERIT_ONLY_ACE) &&
            EsDeTodos(&ace->SidStart) && (Derechos(ace->Mask) & kModificar) == kModificar &&
            (!carpeta || (ace->Header.AceFlags & kHeredable) == kHeredable))
            return true;
    }
    return false;
}

// Writes nothing when every user may modify already; refuses a list that denies them writing.
Resultado ListaAbiertaAUsuarios(PACL dacl, bool carpeta, PACL& nueva)
{
    nueva = nullptr;
    if (UsuariosPuedenModificar(dacl, carpeta))
        return Resultado::Hecho;
    SidConocido usuarios(WinBuiltinUsersSid);
    if (NiegaEscritura(dacl) || !usuarios.sid())
        return Resultado::Fallido;
    EXPLICIT_ACCESS_W acceso = {};
    acceso.grfAccessPermissions = kModificar;
    acceso.grfAccessMode = GRANT_ACCESS;
    acceso.grfInheritance = carpeta ? SUB_CONTAINERS_AND_OBJECTS_INHERIT : NO_INHERITANCE;
    acceso.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    acceso.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    acceso.Trustee.ptstrName = static_cast<LPWSTR>(usuarios.sid());
    return ::SetEntriesInAclW(1, &acceso, dacl, &nueva) == ERROR_SUCCESS ? Resultado::Hecho
                                                                         : Resultado::Fallido;
}

Resultado AbrirCarpetaAUsuarios(const QString& ruta)
{
    std::wstring nombre = Ancha(QDir::toNativeSeparators(RutaLocal(ruta)));
    const DWORD atributos = ::GetFileAttributesW(nombre.c_str());
    if (atributos == INVALID_FILE_ATTRIBUTES)
        return Resultado::Fallido;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD error = ::GetNamedSecurityInfoW(nombre.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                          nullptr, &dacl, nullptr, &descriptor);
    if (error != ERROR_SUCCESS)
        return SegunError(error) == Resultado::Hecho ? Resultado::Fallido : SegunError(error);
    PACL nueva = nullptr;
    const Resultado lista = ListaAbiertaAUsuarios(dacl, atributos & FILE_ATTRIBUTE_DIRECTORY, nueva);
    ::LocalFree(descriptor);
    if (lista != Resultado::Hecho || !nueva)
        return lista;
    // Windows hands the new entry on to what the folder already holds.
    error = ::SetNamedSecurityInfoW(nombre.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, nueva, nullptr);
    ::LocalFree(nueva);
    if (error != ERROR_SUCCESS)
        return SegunError(error) == Resultado::Hecho ? Resultado::Fallido : SegunError(error);
    return Resultado::Hecho;
}

QString UsuarioPropio()
{
    return UsuarioDeProceso(::GetCurrentProcess());
}

QString UsuarioDelEscritorio()
{
    return UsuarioDeVentana(::GetShellWindow());
}

QString UsuarioDeVentana(HWND ventana)
{
    DWORD id = 0;
    if (!ventana || !::GetWindowThreadProcessId(ventana, &id) || id == 0)
        return {};
    const HANDLE proceso = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!proceso)
        return {};
    const QString usuario = UsuarioDeProceso(proceso);
    ::CloseHandle(proceso);
    return usuario;
}

QStringList UsuariosCargados()
{
    QStringList usuarios;
    wchar_t nombre[256];
    for (DWORD i = 0;; ++i) {
        DWORD largo = 256;
        const LONG estado =
            ::RegEnumKeyExW(HKEY_USERS, i, nombre, &largo, nullptr, nullptr, nullptr, nullptr);
        if (estado == ERROR_NO_MORE_ITEMS)
            break;
        if (estado != ERROR_SUCCESS)
            continue;
        // A user's own settings: "S-1-5-21-…", not the "…_Classes" beside them nor the system accounts.
        const QString sid = QString::fromWCharArray(nombre, static_cast<qsizetype>(largo));
        if (sid.startsWith(QLatin1String("S-1-5-21-")) && !sid.contains(QLatin1Char('_')))
            usuarios << sid;
    }
    return usuarios;
}

bool ActivarParaUsuario(const QString& sid, const QString& programa)
{
    if (sid.isEmpty() || sid.contains(QLatin1Char('\\')))
        return false;
    const std::wstring clave = Ancha(sid) + L"\\" + kEscritorio;
    const bool activo = GrabarTexto(HKEY_USERS, clave, L"ScreenSaveActive", QStringLiteral("1"));
    return GrabarTexto(HKEY_USERS, clave, L"SCRNSAVE.EXE", programa) && activo;
}

QStringList ClavesActiveSetup(const QString& id)
{
    QStringList claves;
    for (const ValorDeUsuario& valor : kValoresDeUsuario)
        claves << QString::fromStdWString(kActiveSetup) + id + QLatin1String(valor.sufijo);
    return claves;
}

Resultado ActivarAlIniciarSesion(const QString& id, const QString& nombre, const QString& version,
                                 const QString& programa)
{
    if (id.isEmpty())
        return Resultado::Fallido;
    const QString conComas = VersionConComas(version);
    const QStringList claves = ClavesActiveSetup(id);
    // Each entry for the whole computer, then a mark that the users served already have it.
    Resultado resultado = Resultado::Hecho;
    for (qsizetype i = 0; i < claves.size(); ++i) {
        const std::wstring clave = Ancha(claves[i]);
        HKEY llave = nullptr;
        const LONG creada =
            ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, clave.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_SET_VALUE, nullptr, &llave, nullptr);
        if (creada != ERROR_SUCCESS) {
            const Resultado negado = SegunError(static_cast<DWORD>(creada));
            return negado == Resultado::Hecho ? Resultado::Fallido : negado;
        }
        ::RegCloseKey(llave);
        const wchar_t* valor = kValoresDeUsuario[i].nombre;
        const bool escrita = GrabarTexto(HKEY_LOCAL_MACHINE, clave, nullptr, nombre) &&
                             GrabarTexto(HKEY_LOCAL_MACHINE, clave, L"Version", conComas) &&
                             GrabarTexto(HKEY_LOCAL_MACHINE, clave, L"StubPath",
                                         OrdenDeValor(valor, i == 0 ? QStringLiteral("1") : programa)) &&
                             GrabarNumero(HKEY_LOCAL_MACHINE, clave, L"IsInstalled", 1);
        if (!escrita)
            resultado = Resultado::Fallido;
        GrabarTexto(HKEY_CURRENT_USER, clave, L"Version", conComas);
        const QString escritorio = UsuarioDelEscritorio();
        if (!escritorio.isEmpty() && escritorio != UsuarioPropio())
            GrabarTexto(HKEY_USERS, Ancha(escritorio) + L"\\" + clave, L"Version", conComas);
    }
    return resultado;
}

Resultado QuitarActivacionAlIniciarSesion(const QString& id)
{
    if (id.isEmpty())
        return Resultado::Fallido;
    Resultado resultado = Resultado::Hecho;
    const QStringList usuarios = UsuariosCargados();
    for (const QString& clave : ClavesActiveSetup(id)) {
        const Resultado maquina = BorrarArbolRegistro(HKEY_LOCAL_MACHINE, Ancha(clave));
        if (resultado == Resultado::Hecho)
            resultado = maquina;
        // The marks of the users served are not worth a failure: without the entry nothing reads them.
        BorrarArbolRegistro(HKEY_CURRENT_USER, Ancha(clave));
        for (const QString& usuario : usuarios)
            BorrarArbolRegistro(HKEY_USERS, Ancha(usuario + QLatin1Char('\\') + clave));
    }
    return resultado;
}

} // namespace platform

// What an installation needs on Windows to be removed again: the entry in Installed apps, the active
// screen saver taken back where it still names Abisora, the place of the removal's own program, files
// and folders removed (the removal's own program from a copy in the temporary folder), and the command line
// and error output of unattended runs. Everything here goes through the wide functions of Windows, so that
// any folder name works whatever the ANSI code page.
#include "platform/screensaver.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "platform/windows/carpetas.h"
#include "platform/windows/cuentas.h"
#include "platform/windows/registro.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <windows.h>

#include <string>

namespace platform {

namespace {

std::wstring Ancha(const QString& texto)
{
    return texto.toStdWString();
}

std::wstring Nativa(const QString& ruta)
{
    return Ancha(QDir::toNativeSeparators(RutaLocal(ruta)));
}

Resultado SegunCodigo(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return Resultado::Hecho;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_WRITE_PROTECT:
        return Resultado::SinPermiso;
    default:
        return Resultado::Fallido;
    }
}

Resultado Peor(Resultado a, Resultado b)
{
    return a != Resultado::Hecho ? a : b;
}

const QString kDesinstalar = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");

// A string value, and whether it is there.
std::pair<bool, QString> LeerTexto(HKEY raiz, const std::wstring& clave, const wchar_t* nombre)
{
    HKEY llave = nullptr;
    if (::RegOpenKeyExW(raiz, clave.c_str(), 0, KEY_QUERY_VALUE, &llave) != ERROR_SUCCESS)
        return {false, {}};
    DWORD tipo = 0;
    DWORD largo = 0;
    std::wstring datos;
    LONG estado = ::RegQueryValueExW(llave, nombre, nullptr, &tipo, nullptr, &largo);
    if (estado == ERROR_SUCCESS && (tipo == REG_SZ || tipo == REG_EXPAND_SZ)) {
        datos.assign(largo / sizeof(wchar_t) + 1, L'\0');
        estado =
            ::RegQueryValueExW(llave, nombre, nullptr, &tipo, reinterpret_cast<BYTE*>(datos.data()), &largo);
    }
    ::RegCloseKey(llave);
    if (estado != ERROR_SUCCESS || (tipo != REG_SZ && tipo != REG_EXPAND_SZ))
        return {false, {}};
    return {true, QString::fromWCharArray(datos.c_str())};
}

// True when the value names a program file of the same name as `programa`, in any folder and in its
// long or short form ("Abisora.scr" is its own short name).
bool NombraPrograma(const QString& valor, const QString& programa)
{
    QString ruta = valor.trimmed();
    if (ruta.size() >= 2 && ruta.startsWith(QLatin1Char('"')) && ruta.endsWith(QLatin1Char('"')))
        ruta = ruta.mid(1, ruta.size() - 2);
    const QString nombre = QDir::fromNativeSeparators(ruta).section(QLatin1Char('/'), -1);
    const QString buscado = QDir::fromNativeSeparators(programa).section(QLatin1Char('/'), -1);
    return !nombre.isEmpty() && nombre.compare(buscado, Qt::CaseInsensitive) == 0;
}

// One registry place of the active screen saver: when it names the program, the name goes and the
// screen saver is switched off there. `eraNuestro` tells whether it named it.
Resultado DesactivarEnRegistro(HKEY raiz, const std::wstring& clave, const QString& programa,
                               bool& eraNuestro)
{
    const auto [hay, valor] = LeerTexto(raiz, clave, L"SCRNSAVE.EXE");
    if (!hay || !NombraPrograma(valor, programa))
        return Resultado::Hecho;
    eraNuestro = true;
    HKEY llave = nullptr;
    const LONG abierta = ::RegOpenKeyExW(raiz, clave.c_str(), 0, KEY_SET_VALUE, &llave);
    if (abierta != ERROR_SUCCESS)
        return SegunCodigo(abierta) == Resultado::Hecho ? Resultado::Fallido : SegunCodigo(abierta);
    const LONG borrado = ::RegDeleteValueW(llave, L"SCRNSAVE.EXE");
    static const wchar_t cero[] = L"0";
    const LONG apagado = ::RegSetValueExW(llave, L"ScreenSaveActive", 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(cero), sizeof cero);
    ::RegCloseKey(llave);
    return Peor(SegunCodigo(borrado), SegunCodigo(apagado));
}

// The [boot] and [root] sections of a profile file (win.ini when `archivo` is empty).
Resultado DesactivarEnPerfil(const std::wstring& archivo, const QString& programa)
{
    Resultado resultado = Resultado::Hecho;
    for (const wchar_t* seccion : {L"boot", L"root"}) {
        wchar_t valor[2 * MAX_PATH] = {};
        if (archivo.empty())
            ::GetProfileStringW(seccion, L"SCRNSAVE.EXE", L"", valor, 2 * MAX_PATH);
        else
            ::GetPrivateProfileStringW(seccion, L"SCRNSAVE.EXE", L"", valor, 2 * MAX_PATH, archivo.c_str());
        if (!NombraPrograma(QString::fromWCharArray(valor), programa))
            continue;
        const BOOL hecho = archivo.empty() ? ::WriteProfileStringW(seccion, L"SCRNSAVE.EXE", nullptr)
                                           : ::WritePrivateProfileStringW(seccion, L"SCRNSAVE.EXE", nullptr,
                                                                          archivo.c_str());
        if (!hecho)
            resultado = Peor(resultado, ::GetLastError() == ERROR_ACCESS_DENIED ? Resultado::SinPermiso
                                                                                : Resultado::Fallido);
    }
    return resultado;
}

QString CarpetaTemporal()
{
    wchar_t carpeta[MAX_PATH + 1] = {};
    const DWORD largo = ::GetTempPathW(MAX_PATH, carpeta);
    if (largo == 0 || largo > MAX_PATH)
        return QStringLiteral("C:\\Windows\\Temp\\");
    return QString::fromWCharArray(carpeta, static_cast<qsizetype>(largo));
}

QString NombreAlAzar(const QString& prefijo, const QString& extension)
{
    return CarpetaTemporal() + prefijo + QString::number(QRandomGenerator::global()->generate(), 36) +
           extension;
}

// An inheritable duplicate of one of the program's standard handles; null when it has none.
HANDLE Heredable(DWORD cual)
{
    HANDLE propio = ::GetStdHandle(cual);
    HANDLE copia = nullptr;
    if (propio == nullptr || propio == INVALID_HANDLE_VALUE ||
        !::DuplicateHandle(::GetCurrentProcess(), propio, ::GetCurrentProcess(), &copia, 0, TRUE,
                           DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copia;
}

} // namespace

Resultado DesactivarSalvapantallas(const QString& programa)
{
    const std::wstring escritorio = L"Control Panel\\Desktop";
    bool deEsteUsuario = false;
    bool deOtro = false;
    Resultado resultado = DesactivarEnRegistro(HKEY_CURRENT_USER, escritorio, programa, deEsteUsuario);
    QStringList usuarios = UsuariosCargados();
    usuarios << QStringLiteral(".DEFAULT") << QStringLiteral("DEFAULT");
    for (const QString& usuario : usuarios)
        resultado = Peor(resultado, DesactivarEnRegistro(HKEY_USERS, Ancha(usuario) + L"\\" + escritorio,
                                                         programa, deOtro));
    resultado = Peor(resultado,
                     DesactivarEnPerfil(Nativa(CarpetaWindows() + QStringLiteral("\\system.ini")), programa));
    resultado = Peor(resultado, DesactivarEnPerfil({}, programa));
    // Tells the running shell that this user's screen saver is off.
    if (deEsteUsuario)
        ::SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_SENDCHANGE);
    return resultado;
}

Resultado RegistrarDesinstalacion(const QString& id, const FichaDesinstalacion& ficha)
{
    HKEY llave = nullptr;
    const LONG creada = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, Ancha(kDesinstalar + id).c_str(), 0, nullptr,
                                          REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &llave, nullptr);
    if (creada != ERROR_SUCCESS)
        return SegunCodigo(creada) == Resultado::Hecho ? Resultado::Fallido : SegunCodigo(creada);
    const QStringList numeros = ficha.version.split(QLatin1Char('.'));
    const bool hecho =
        GrabarTexto(llave, L"DisplayName", ficha.nombre) && GrabarTexto(llave, L"Publisher", ficha.editor) &&
        GrabarTexto(llave, L"DisplayVersion", ficha.version) &&
        GrabarNumero(llave, L"VersionMajor", numeros.value(0).toUInt()) &&
        GrabarNumero(llave, L"VersionMinor", numeros.value(1).toUInt()) &&
        GrabarTexto(llave, L"InstallLocation", QDir::toNativeSeparators(RutaLocal(ficha.carpeta))) &&
        GrabarTexto(llave, L"DisplayIcon",
                    QDir::toNativeSeparators(RutaLocal(ficha.icono)) + QStringLiteral(",0")) &&
        GrabarTexto(llave, L"InstallDate", QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))) &&
        GrabarTexto(llave, L"UninstallString", ficha.desinstalar) &&
        GrabarTexto(llave, L"QuietUninstallString", ficha.desinstalarMudo) &&
        GrabarNumero(llave, L"EstimatedSize", static_cast<DWORD>(ficha.kilobytes)) &&
        GrabarNumero(llave, L"NoModify", 1) && GrabarNumero(llave, L"NoRepair", 1);
    ::RegCloseKey(llave);
    return hecho ? Resultado::Hecho : Resultado::Fallido;
}

Resultado QuitarRegistroDesinstalacion(const QString& id)
{
    if (id.isEmpty())
        return Resultado::Fallido;
    return SegunCodigo(
        static_cast<DWORD>(::RegDeleteTreeW(HKEY_LOCAL_MACHINE, Ancha(kDesinstalar + id).c_str())));
}

QString ComandoDesinstalarMudo(const QString& id)
{
    return LeerTexto(HKEY_LOCAL_MACHINE, Ancha(kDesinstalar + id), L"QuietUninstallString").second;
}

QString ProgramaDesinstalador(const QString& /*enCarpeta*/)
{
    return CarpetaSistema() + QStringLiteral("\\AbisoraDesinstalar.exe");
}

Resultado BorrarArchivo(const QString& ruta, bool programaPropio)
{
    const std::wstring nombre = Nativa(ruta);
    const DWORD atributos = ::GetFileAttributesW(nombre.c_str());
    if (atributos == INVALID_FILE_ATTRIBUTES)
        return SegunCodigo(::GetLastError());
    if (atributos & FILE_ATTRIBUTE_READONLY)
        ::SetFileAttributesW(nombre.c_str(), atributos & ~FILE_ATTRIBUTE_READONLY);
    if (::DeleteFileW(nombre.c_str()))
        return Resultado::Hecho;
    const DWORD error = ::GetLastError();
    if (programaPropio && (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)) {
        // A running program's file can be renamed, though not deleted: out of its folder, so that the
        // folder can go now, and deleted when Windows next starts.
        const std::wstring aparte =
            Ancha(NombreAlAzar(QStringLiteral("Abisora-"), QStringLiteral(".borrar")));
        if (::MoveFileExW(nombre.c_str(), aparte.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            ::MoveFileExW(aparte.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
            return Resultado::Hecho;
        }
        // The temporary folder on another drive than the system folder: the file waits where it is.
        if (::MoveFileExW(nombre.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
            return Resultado::Hecho;
    }
    if (atributos & FILE_ATTRIBUTE_READONLY)
        ::SetFileAttributesW(nombre.c_str(), atributos);
    const Resultado resultado = SegunCodigo(error);
    return resultado == Resultado::Hecho ? Resultado::Fallido : resultado;
}

// Links and junctions inside are removed as entries, never entered.
Resultado BorrarArbol(const QString& ruta)
{
    const std::wstring carpeta = Nativa(ruta);
    const DWORD atributos = ::GetFileAttributesW(carpeta.c_str());
    if (atributos == INVALID_FILE_ATTRIBUTES)
        return SegunCodigo(::GetLastError());
    if (!(atributos & FILE_ATTRIBUTE_DIRECTORY))
        return BorrarArchivo(ruta);
    Resultado resultado = Resultado::Hecho;
    if (!(atributos & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW datos = {};
        HANDLE busqueda = ::FindFirstFileW((carpeta + L"\\*").c_str(), &datos);
        if (busqueda != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring nombre = datos.cFileName;
                if (nombre == L"." || nombre == L"..")
                    continue;
                const QString hijo = QString::fromStdWString(carpeta + L"\\" + nombre);
                resultado = Peor(resultado, BorrarArbol(hijo));
            } while (::FindNextFileW(busqueda, &datos));
            ::FindClose(busqueda);
        }
    }
    if (atributos & FILE_ATTRIBUTE_READONLY)
        ::SetFileAttributesW(carpeta.c_str(), atributos & ~FILE_ATTRIBUTE_READONLY);
    if (::RemoveDirectoryW(carpeta.c_str()))
        return resultado;
    const Resultado propio = SegunCodigo(::GetLastError());
    return Peor(resultado, propio == Resultado::Hecho ? Resultado::Fallido : propio);
}

Resultado BorrarCarpetaVacia(const QString& ruta)
{
    if (::RemoveDirectoryW(Nativa(ruta).c_str()))
        return Resultado::Hecho;
    const DWORD error = ::GetLastError();
    if (error == ERROR_DIR_NOT_EMPTY)
        return Resultado::Fallido;
    return SegunCodigo(error);
}

Resultado BorrarClaveAjustes(bool maquina, const QString& clave)
{
    HKEY raiz = maquina ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    if (clave.trimmed().isEmpty())
        return Resultado::Fallido;
    const Resultado resultado = SegunCodigo(static_cast<DWORD>(::RegDeleteTreeW(raiz, Ancha(clave).c_str())));
    // The maker's key ("SOFTWARE\KVT") goes when nothing else of the maker is left; never a first level.
    const QString padre = clave.section(QLatin1Char('\\'), 0, -2);
    if (padre.contains(QLatin1Char('\\')))
        ::RegDeleteKeyW(raiz, Ancha(padre).c_str());
    return resultado;
}

QString LineaDeOrdenes(const QStringList& /*argumentos*/)
{
    const QString linea = QString::fromWCharArray(::GetCommandLineW());
    qsizetype i = 0;
    // The program's own name: in double quotes, or up to the first blank.
    if (linea.startsWith(QLatin1Char('"'))) {
        const qsizetype cierre = linea.indexOf(QLatin1Char('"'), 1);
        i = cierre < 0 ? linea.size() : cierre + 1;
    } else {
        while (i < linea.size() && linea[i] != QLatin1Char(' ') && linea[i] != QLatin1Char('\t'))
            ++i;
    }
    while (i < linea.size() && (linea[i] == QLatin1Char(' ') || linea[i] == QLatin1Char('\t')))
        ++i;
    return linea.mid(i);
}

int EjecutarCopiaFueraDe(const QString& carpeta, const QStringList& argumentos)
{
    const QString propio = QCoreApplication::applicationFilePath();
    const QString suCarpeta = QFileInfo(propio).absolutePath();
    const QString buscada = QFileInfo(RutaLocal(carpeta)).absoluteFilePath();
    if (carpeta.isEmpty() ||
        QDir::cleanPath(suCarpeta).compare(QDir::cleanPath(buscada), Qt::CaseInsensitive) != 0)
        return -1;
    QString copia;
    for (int intento = 0; intento < 10 && copia.isEmpty(); ++intento) {
        const QString nombre = NombreAlAzar(QStringLiteral("Abisora-desinstalar-"), QStringLiteral(".exe"));
        if (::CopyFileW(Nativa(propio).c_str(), Ancha(nombre).c_str(), TRUE))
            copia = nombre;
        else if (::GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (copia.isEmpty())
        return -1;
    std::wstring orden = L"\"" + Ancha(copia) + L"\" " + Ancha(argumentos.join(QLatin1Char(' ')));
    // The copy writes its reasons where this program would: its standard handles, made inheritable.
    STARTUPINFOW inicio = {};
    inicio.cb = sizeof inicio;
    inicio.dwFlags = STARTF_USESTDHANDLES;
    inicio.hStdInput = Heredable(STD_INPUT_HANDLE);
    inicio.hStdOutput = Heredable(STD_OUTPUT_HANDLE);
    inicio.hStdError = Heredable(STD_ERROR_HANDLE);
    PROCESS_INFORMATION proceso = {};
    const std::wstring carpetaTemporal = Ancha(CarpetaTemporal());
    // Nor does this program keep the folder as its current one, which would keep the folder from going.
    ::SetCurrentDirectoryW(carpetaTemporal.c_str());
    const BOOL iniciado = ::CreateProcessW(Ancha(copia).c_str(), orden.data(), nullptr, nullptr, TRUE, 0,
                                           nullptr, carpetaTemporal.c_str(), &inicio, &proceso);
    for (HANDLE h : {inicio.hStdInput, inicio.hStdOutput, inicio.hStdError}) {
        if (h)
            ::CloseHandle(h);
    }
    if (!iniciado) {
        ::DeleteFileW(Ancha(copia).c_str());
        return -1;
    }
    ::WaitForSingleObject(proceso.hProcess, INFINITE);
    DWORD codigo = 1;
    ::GetExitCodeProcess(proceso.hProcess, &codigo);
    ::CloseHandle(proceso.hThread);
    ::CloseHandle(proceso.hProcess);
    // The copy has ended, so its file can go.
    if (!::DeleteFileW(Ancha(copia).c_str()))
        ::MoveFileExW(Ancha(copia).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return static_cast<int>(codigo);
}

} // namespace platform

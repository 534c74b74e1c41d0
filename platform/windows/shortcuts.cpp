#include "platform/shortcuts.h"

#include "platform/system.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <string>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace platform {

namespace {

enum class Lugar
{
    Escritorio,
    Menu,
    Grupo
};

Lugar LugarDe(const QString& grupo)
{
    const QString nombre = grupo.trimmed();
    if (nombre.compare(QLatin1String("..\\..\\Desktop"), Qt::CaseInsensitive) == 0)
        return Lugar::Escritorio;
    if (nombre == QLatin1String(".."))
        return Lugar::Menu;
    return Lugar::Grupo;
}

// A caption or a group name becomes a file or folder name as it is; it must not climb out of its folder
// nor hold a character Windows refuses in names.
bool EsNombreDeArchivo(const QString& nombre)
{
    static const QString prohibidos = QStringLiteral("\\/:*?\"<>|");
    if (nombre.trimmed().isEmpty() || nombre == QLatin1String(".") || nombre == QLatin1String(".."))
        return false;
    for (const QChar c : nombre)
        if (c.unicode() < 32 || prohibidos.contains(c))
            return false;
    return true;
}

// A folder the shell knows by its number (CSIDL_*), as SHGetSpecialFolderLocation gives it.
QString CarpetaEspecial(int numero)
{
    LPITEMIDLIST lista = nullptr;
    if (FAILED(::SHGetSpecialFolderLocation(nullptr, numero, &lista)) || !lista)
        return {};
    wchar_t ruta[MAX_PATH + 1] = {};
    const bool hecho = ::SHGetPathFromIDListW(lista, ruta);
    ::CoTaskMemFree(lista);
    return hecho ? QString::fromWCharArray(ruta) : QString();
}

// The folders every user of the computer sees (`comun`): the shortcuts reach the user signed in
// whoever installs (an administrator's password typed for a standard user), every other user at once,
// and the removal takes them away once for all. Otherwise the folders of the account the program runs
// as, where installations made before kept their shortcuts.
QString CarpetaDe(const QString& grupo, bool comun = true)
{
    switch (LugarDe(grupo)) {
    case Lugar::Escritorio:
        return CarpetaEspecial(comun ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY);
    case Lugar::Menu:
        return CarpetaEspecial(comun ? CSIDL_COMMON_STARTMENU : CSIDL_STARTMENU);
    case Lugar::Grupo: {
        const QString programas = CarpetaEspecial(comun ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS);
        return programas.isEmpty() ? QString() : programas + QLatin1Char('\\') + grupo.trimmed();
    }
    }
    return {};
}

// The account's own folder for `grupo` when it is not the all-users one; empty otherwise.
QString CarpetaPropiaAparte(const QString& grupo)
{
    const QString propia = CarpetaDe(grupo, false);
    return propia.compare(CarpetaDe(grupo), Qt::CaseInsensitive) == 0 ? QString() : propia;
}

// Deletes a shortcut file; true when it is not there (any more).
bool BorrarVinculo(const QString& archivo)
{
    if (::DeleteFileW(QDir::toNativeSeparators(archivo).toStdWString().c_str()))
        return true;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Removes an empty program group's folder; true when it is gone or still holds something of the user's.
bool BorrarGrupo(const QString& carpeta)
{
    if (carpeta.isEmpty() || ::RemoveDirectoryW(QDir::toNativeSeparators(carpeta).toStdWString().c_str()))
        return true;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIR_NOT_EMPTY;
}

// COM for the calling thread, for as long as the object lives; a thread where Qt started it already
// keeps it.
class Com
{
public:
    Com() : iniciado_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~Com()
    {
        if (iniciado_)
            ::CoUninitialize();
    }

private:
    bool iniciado_;
};

template <typename T> struct Liberar
{
    T* p = nullptr;
    ~Liberar()
    {
        if (p)
            p->Release();
    }
};

// A shortcut keeps its target twice: in full, and in an 8-bit field in the code page of the program
// that made it. A reader that takes the 8-bit field in another code page (Wine's shell does) would not
// find a target whose path has letters outside plain ASCII; its short form, where the system has one,
// is plain ASCII and leads to the same file for every reader.
QString RutaLegible(const QString& ruta)
{
    bool ascii = true;
    for (const QChar c : ruta)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        return ruta;
    const std::wstring larga = ruta.toStdWString();
    wchar_t corta[MAX_PATH + 1] = {};
    const DWORD largo = ::GetShortPathNameW(larga.c_str(), corta, MAX_PATH);
    if (largo == 0 || largo > MAX_PATH)
        return ruta;
    const QString resultado = QString::fromWCharArray(corta, static_cast<qsizetype>(largo));
    for (const QChar c : resultado) {
        if (c.unicode() >= 128)
            return ruta;
    }
    return resultado;
}

} // namespace

bool CrearGrupoProgramas(const QString& grupo)
{
    if (LugarDe(grupo) == Lugar::Grupo && !EsNombreDeArchivo(grupo.trimmed()))
        return false;
    const QString carpeta = CarpetaDe(grupo);
    return !carpeta.isEmpty() && QDir().mkpath(RutaLocal(carpeta));
}

// A shortcut shows the icon built into the program it starts.
bool InstalarIcono(const QString& /*destino*/, const QString& /*nombre*/, const QIcon& /*icono*/)
{
    return true;
}

QString ArchivoVinculo(const QString& grupo, const QString& titulo)
{
    const QString carpeta = CarpetaDe(grupo);
    if (carpeta.isEmpty())
        return {};
    return carpeta + QLatin1Char('\\') + titulo + QStringLiteral(".lnk");
}

// Through the wide interface, so that the shortcut holds the target's path in full whatever the
// system's ANSI code page is (an accent or a letter of another alphabet in a folder name).
bool CrearVinculo(const QString& grupo, const QString& titulo, const QString& destino,
                  const QString& argumentos)
{
    if (!EsNombreDeArchivo(titulo) || !CrearGrupoProgramas(grupo))
        return false;
    const QString archivo = ArchivoVinculo(grupo, titulo);
    const QString objetivo =
        RutaLegible(QDir::toNativeSeparators(QFileInfo(RutaLocal(destino)).absoluteFilePath()));
    Com com;
    Liberar<IShellLinkW> vinculo;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&vinculo.p))))
        return false;
    if (FAILED(vinculo.p->SetPath(objetivo.toStdWString().c_str())))
        return false;
    vinculo.p->SetArguments(argumentos.toStdWString().c_str());
    vinculo.p->SetWorkingDirectory(
        RutaLegible(QDir::toNativeSeparators(QFileInfo(RutaLocal(destino)).absolutePath()))
            .toStdWString()
            .c_str());
    vinculo.p->SetDescription(titulo.toStdWString().c_str());
    Liberar<IPersistFile> persistente;
    if (FAILED(vinculo.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persistente.p))))
        return false;
    // An older shortcut of the same name is replaced, and one an earlier installation left in the
    // installing account's own folder goes, so that it is not there twice.
    if (FAILED(persistente.p->Save(archivo.toStdWString().c_str(), TRUE)))
        return false;
    const QString propia = CarpetaPropiaAparte(grupo);
    if (!propia.isEmpty())
        BorrarVinculo(propia + QLatin1Char('\\') + titulo + QStringLiteral(".lnk"));
    return true;
}

// Also from the account's own folders, where installations made before kept their shortcuts.
bool QuitarVinculo(const QString& grupo, const QString& titulo)
{
    if (!EsNombreDeArchivo(titulo) || (LugarDe(grupo) == Lugar::Grupo && !EsNombreDeArchivo(grupo.trimmed())))
        return true;
    bool quitado = true;
    for (const QString& carpeta : {CarpetaDe(grupo), CarpetaPropiaAparte(grupo)}) {
        if (!carpeta.isEmpty())
            quitado = BorrarVinculo(carpeta + QLatin1Char('\\') + titulo + QStringLiteral(".lnk")) && quitado;
    }
    return quitado;
}

// A group that still holds something of the user's own is left as it is.
bool QuitarGrupoProgramas(const QString& grupo)
{
    if (LugarDe(grupo) != Lugar::Grupo || !EsNombreDeArchivo(grupo.trimmed()))
        return true;
    const bool comun = BorrarGrupo(CarpetaDe(grupo));
    return BorrarGrupo(CarpetaPropiaAparte(grupo)) && comun;
}

} // namespace platform

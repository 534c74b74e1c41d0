#include "platform/shortcuts.h"

#include "platform/system.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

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
    char ruta[MAX_PATH + 1] = {};
    const bool hecho = ::SHGetPathFromIDListA(lista, ruta);
    ::CoTaskMemFree(lista);
    return hecho ? QString::fromLocal8Bit(ruta) : QString();
}

QString CarpetaDe(const QString& grupo)
{
    switch (LugarDe(grupo)) {
    case Lugar::Escritorio:
        return CarpetaEspecial(CSIDL_DESKTOPDIRECTORY);
    case Lugar::Menu:
        return CarpetaEspecial(CSIDL_STARTMENU);
    case Lugar::Grupo: {
        const QString programas = CarpetaEspecial(CSIDL_PROGRAMS);
        return programas.isEmpty() ? QString() : programas + QLatin1Char('\\') + grupo.trimmed();
    }
    }
    return {};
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

bool CrearVinculo(const QString& grupo, const QString& titulo, const QString& destino,
                  const QString& argumentos)
{
    if (!EsNombreDeArchivo(titulo) || !CrearGrupoProgramas(grupo))
        return false;
    const QString archivo = ArchivoVinculo(grupo, titulo);
    const QString objetivo = QDir::toNativeSeparators(QFileInfo(RutaLocal(destino)).absoluteFilePath());
    Com com;
    Liberar<IShellLinkA> vinculo;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  reinterpret_cast<void**>(&vinculo.p))))
        return false;
    vinculo.p->SetPath(objetivo.toLocal8Bit().constData());
    vinculo.p->SetArguments(argumentos.toLocal8Bit().constData());
    vinculo.p->SetWorkingDirectory(
        QDir::toNativeSeparators(QFileInfo(objetivo).absolutePath()).toLocal8Bit().constData());
    vinculo.p->SetDescription(titulo.toLocal8Bit().constData());
    Liberar<IPersistFile> persistente;
    if (FAILED(vinculo.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persistente.p))))
        return false;
    // IPersistFile takes wide text; an older shortcut of the same name is replaced.
    return SUCCEEDED(persistente.p->Save(archivo.toStdWString().c_str(), TRUE));
}

} // namespace platform

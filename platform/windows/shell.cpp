#include "platform/shell.h"

#include "platform/system.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <windows.h>

#include <string>

#include <shellapi.h>

namespace platform {

namespace {
Iniciador iniciadorFijado;
Abridor abridorFijado;

// One argument of a command line as the C runtime's parser reads it back: quoted when it holds a blank
// or a quote, backslashes doubled only where they come before a quote.
std::wstring ArgumentoLinea(const QString& argumento)
{
    const std::wstring texto = argumento.toStdWString();
    if (!texto.empty() && texto.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return texto;
    std::wstring resultado = L"\"";
    size_t barras = 0;
    for (const wchar_t c : texto) {
        if (c == L'\\') {
            ++barras;
            continue;
        }
        if (c == L'"')
            resultado.append(barras * 2 + 1, L'\\');
        else
            resultado.append(barras, L'\\');
        barras = 0;
        resultado += c;
    }
    resultado.append(barras * 2, L'\\');
    resultado += L'"';
    return resultado;
}
} // namespace

void FijarIniciador(Iniciador iniciador)
{
    iniciadorFijado = std::move(iniciador);
}
void FijarAbridor(Abridor abridor)
{
    abridorFijado = std::move(abridor);
}

// The program is named apart from its command line, so a name with blanks can never be read as a
// different program; the arguments are quoted one by one.
bool EjecutarPrograma(const QString& programa, const QStringList& argumentos, const QString& carpeta)
{
    if (iniciadorFijado)
        return iniciadorFijado(programa, argumentos, carpeta);
    const QString local = QDir::toNativeSeparators(RutaLocal(programa));
    if (!QFileInfo(RutaLocal(programa)).isFile())
        return false;
    std::wstring linea = ArgumentoLinea(local);
    for (const QString& argumento : argumentos)
        linea += L' ' + ArgumentoLinea(argumento);
    const std::wstring aplicacion = local.toStdWString();
    const std::wstring directorio = QDir::toNativeSeparators(RutaLocal(carpeta)).toStdWString();
    STARTUPINFOW inicio = {};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION proceso = {};
    if (!::CreateProcessW(aplicacion.c_str(), linea.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          directorio.empty() ? nullptr : directorio.c_str(), &inicio, &proceso))
        return false;
    ::CloseHandle(proceso.hThread);
    ::CloseHandle(proceso.hProcess);
    return true;
}

bool AbrirDocumento(const QString& rutaOUrl)
{
    if (abridorFijado)
        return abridorFijado(rutaOUrl);
    const QString objetivo =
        rutaOUrl.contains(QStringLiteral("://"))
            ? rutaOUrl
            : QDir::toNativeSeparators(QFileInfo(RutaLocal(rutaOUrl)).absoluteFilePath());
    const std::wstring ancho = objetivo.toStdWString();
    const auto resultado = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", ancho.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return resultado > 32;
}

// The system's own about box, owned by the window in which it was asked for.
void MostrarAcercaDe(QWidget* padre, const QString& titulo, const QString& texto, const QIcon& icono)
{
    HWND dueno = padre ? reinterpret_cast<HWND>(padre->window()->winId()) : nullptr;
    HICON hicono = icono.isNull() ? nullptr : icono.pixmap(32, 32).toImage().toHICON();
    ::ShellAboutA(dueno, titulo.toLocal8Bit().constData(), texto.toLocal8Bit().constData(), hicono);
    if (hicono)
        ::DestroyIcon(hicono);
}

} // namespace platform

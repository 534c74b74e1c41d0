#include "platform/settings.h"

#include <windows.h>

#include <string>
#include <vector>

namespace platform {

namespace {

HKEY Raiz(Ambito ambito)
{
    return ambito == Ambito::Usuario ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// Keys, names and values go through the wide registry functions, so that a value such as a folder
// whose name has letters outside the ANSI code page is stored and read whole.
std::wstring Ancha(const QString& texto)
{
    return texto.toStdWString();
}

// A string value read back without the closing NUL (or NULs) it was stored with.
QString TextoDe(const std::vector<wchar_t>& datos, DWORD largo)
{
    QString texto = QString::fromWCharArray(datos.data(), static_cast<qsizetype>(largo / sizeof(wchar_t)));
    while (!texto.isEmpty() && texto.back() == QChar(0))
        texto.chop(1);
    return texto;
}

} // namespace

QString UbicacionClave(Ambito ambito, const QString& clave)
{
    return (ambito == Ambito::Usuario ? QStringLiteral("HKEY_CURRENT_USER\\")
                                      : QStringLiteral("HKEY_LOCAL_MACHINE\\")) +
           clave;
}

ValorGuardado LeerValor(Ambito ambito, const QString& clave, const QString& nombre)
{
    ValorGuardado resultado;
    HKEY llave = nullptr;
    if (::RegOpenKeyExW(Raiz(ambito), Ancha(clave).c_str(), 0, KEY_QUERY_VALUE, &llave) != ERROR_SUCCESS)
        return resultado;
    const std::wstring nombreAncho = Ancha(nombre);
    DWORD tipo = 0;
    DWORD largo = 0;
    LONG estado = ::RegQueryValueExW(llave, nombreAncho.c_str(), nullptr, &tipo, nullptr, &largo);
    std::vector<wchar_t> datos;
    // The value may grow between the two calls; ask again with the new size.
    while (estado == ERROR_SUCCESS || estado == ERROR_MORE_DATA) {
        datos.assign(largo / sizeof(wchar_t) + 2, L'\0');
        estado = ::RegQueryValueExW(llave, nombreAncho.c_str(), nullptr, &tipo,
                                    reinterpret_cast<BYTE*>(datos.data()), &largo);
        if (estado == ERROR_SUCCESS)
            break;
    }
    ::RegCloseKey(llave);
    if (estado != ERROR_SUCCESS)
        return resultado;
    switch (tipo) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        resultado.tipo = TipoValor::Texto;
        resultado.texto = TextoDe(datos, largo);
        break;
    case REG_DWORD:
        if (largo == sizeof(DWORD)) {
            DWORD numero = 0;
            memcpy(&numero, datos.data(), sizeof numero);
            resultado.tipo = TipoValor::Numero;
            resultado.texto = QString::number(static_cast<qint32>(numero));
        } else {
            resultado.tipo = TipoValor::Otro;
        }
        break;
    default:
        resultado.tipo = TipoValor::Otro;
        break;
    }
    return resultado;
}

bool GrabarValor(Ambito ambito, const QString& clave, const QString& nombre, const QString& texto)
{
    return GrabarValores(ambito, clave, {{nombre, texto}});
}

// The key is opened once for all the values.
bool GrabarValores(Ambito ambito, const QString& clave, const QList<std::pair<QString, QString>>& valores)
{
    HKEY llave = nullptr;
    if (::RegCreateKeyExW(Raiz(ambito), Ancha(clave).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_SET_VALUE, nullptr, &llave, nullptr) != ERROR_SUCCESS)
        return false;
    bool hecho = true;
    for (const auto& [nombre, texto] : valores) {
        const std::wstring valor = Ancha(texto);
        hecho = ::RegSetValueExW(llave, Ancha(nombre).c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(valor.c_str()),
                                 static_cast<DWORD>((valor.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS &&
                hecho;
    }
    ::RegCloseKey(llave);
    return hecho;
}

} // namespace platform

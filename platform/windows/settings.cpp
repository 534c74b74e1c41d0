#include "platform/settings.h"

#include <windows.h>

#include <vector>

namespace platform {

namespace {

HKEY Raiz(Ambito ambito)
{
    return ambito == Ambito::Usuario ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// Text handed to and read from the ANSI registry functions is in the system's ANSI code page.
QByteArray Ansi(const QString& texto)
{
    return texto.toLocal8Bit();
}

// A string value read back without the closing NUL (or NULs) it was stored with.
QString TextoDe(const std::vector<char>& datos, DWORD largo)
{
    QByteArray bytes(datos.data(), static_cast<qsizetype>(largo));
    while (!bytes.isEmpty() && bytes.back() == '\0')
        bytes.chop(1);
    return QString::fromLocal8Bit(bytes);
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
    if (::RegOpenKeyExA(Raiz(ambito), Ansi(clave).constData(), 0, KEY_QUERY_VALUE, &llave) != ERROR_SUCCESS)
        return resultado;
    const QByteArray nombreAnsi = Ansi(nombre);
    DWORD tipo = 0;
    DWORD largo = 0;
    LONG estado = ::RegQueryValueExA(llave, nombreAnsi.constData(), nullptr, &tipo, nullptr, &largo);
    std::vector<char> datos;
    // The value may grow between the two calls; ask again with the new size.
    while (estado == ERROR_SUCCESS || estado == ERROR_MORE_DATA) {
        datos.assign(largo + 1, '\0');
        estado = ::RegQueryValueExA(llave, nombreAnsi.constData(), nullptr, &tipo,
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
    if (::RegCreateKeyExA(Raiz(ambito), Ansi(clave).constData(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_SET_VALUE, nullptr, &llave, nullptr) != ERROR_SUCCESS)
        return false;
    bool hecho = true;
    for (const auto& [nombre, texto] : valores) {
        const QByteArray valor = Ansi(texto);
        hecho = ::RegSetValueExA(llave, Ansi(nombre).constData(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(valor.constData()),
                                 static_cast<DWORD>(valor.size() + 1)) == ERROR_SUCCESS &&
                hecho;
    }
    ::RegCloseKey(llave);
    return hecho;
}

} // namespace platform

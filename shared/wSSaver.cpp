#include "shared/wSSaver.h"

namespace {
// The registry reads into a buffer of this size; longer data does not fit and counts as missing.
constexpr qsizetype kLimiteLectura = 1024;
} // namespace

bool Leer_Registro(Ambito ambito, const QString& clave, const QString& nombre, QString& texto)
{
    const platform::ValorGuardado valor = platform::LeerValor(ambito, clave, nombre);
    if (valor.tipo == platform::TipoValor::Ausente || valor.texto.size() > kLimiteLectura) {
        texto.clear();
        return false;
    }
    switch (valor.tipo) {
    case platform::TipoValor::Texto:
        texto = valor.texto;
        // Strings stored with or without a terminator read the same.
        if (texto.endsWith(QChar(0)))
            texto.chop(1);
        break;
    case platform::TipoValor::Numero:
        texto = valor.texto;
        break;
    default:
        break;
    }
    return true;
}

namespace {
// An empty text is never stored: it is written as one blank.
QString Texto_A_Grabar(const QString& texto)
{
    return texto.isEmpty() ? QStringLiteral(" ") : texto;
}
} // namespace

bool Grabar_Registro(Ambito ambito, const QString& clave, const QString& nombre, const QString& texto)
{
    return platform::GrabarValor(ambito, clave, nombre, Texto_A_Grabar(texto));
}

bool Grabar_Registros(Ambito ambito, const QString& clave, const QList<std::pair<QString, QString>>& valores)
{
    QList<std::pair<QString, QString>> guardados;
    guardados.reserve(valores.size());
    for (const auto& [nombre, texto] : valores)
        guardados.append({nombre, Texto_A_Grabar(texto)});
    return platform::GrabarValores(ambito, clave, guardados);
}

/*
 * Builds JSON text in one byte buffer as calls arrive, indenting two spaces per nesting level.
 * Every key and value first goes through Separar, which adds the comma and line break unless the
 * value follows a key. Entrar and Salir track the depth and whether the open container is still
 * empty. Callers must pair each open with its close and put a Clave before each value in an
 * object, since nothing here checks either.
 */
#include "Json.h"

QByteArray Json::Cadena(const QString& texto)
{
    QByteArray s = "\"";
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case '"':
            s += "\\\"";
            break;
        case '\\':
            s += "\\\\";
            break;
        case '\n':
            s += "\\n";
            break;
        case '\r':
            s += "\\r";
            break;
        case '\t':
            s += "\\t";
            break;
        case '\b':
            s += "\\b";
            break;
        case '\f':
            s += "\\f";
            break;
        default:
            if (c.unicode() < 0x20)
                s += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toLatin1();
            else
                s += QString(c).toUtf8();
        }
    }
    return s + '"';
}

void Json::Separar()
{
    // A value right after its key stays on the key's line with no comma; clearing the flag lets
    // the next item separate normally.
    if (trasClave_) {
        trasClave_ = false;
        return;
    }
    if (!primero_)
        salida_ += ',';
    // At level 0 there is no line break, so the top-level value starts the output.
    if (nivel_ > 0)
        salida_ += '\n' + QByteArray(nivel_ * 2, ' ');
    primero_ = false;
}

void Json::Entrar(char abre)
{
    Separar();
    salida_ += abre;
    ++nivel_;
    primero_ = true;
}

void Json::Salir(char cierra)
{
    --nivel_;
    // An empty container gets no line break and closes as {} or [].
    if (!primero_)
        salida_ += '\n' + QByteArray(nivel_ * 2, ' ');
    salida_ += cierra;
    primero_ = false;
}

Json& Json::Abrir()
{
    Entrar('{');
    return *this;
}

Json& Json::Cerrar()
{
    Salir('}');
    return *this;
}

Json& Json::AbrirLista()
{
    Entrar('[');
    return *this;
}

Json& Json::CerrarLista()
{
    Salir(']');
    return *this;
}

Json& Json::Clave(const char* nombre)
{
    Separar();
    salida_ += Cadena(QString::fromUtf8(nombre)) + ": ";
    trasClave_ = true;
    return *this;
}

Json& Json::Texto(const QString& texto)
{
    Separar();
    salida_ += Cadena(texto);
    return *this;
}

Json& Json::Numero(qint64 numero)
{
    Separar();
    salida_ += QByteArray::number(numero);
    return *this;
}

Json& Json::Nulo()
{
    Separar();
    salida_ += "null";
    return *this;
}

Json& Json::Lista(const QStringList& textos)
{
    AbrirLista();
    for (const QString& t : textos)
        Texto(t);
    return CerrarLista();
}

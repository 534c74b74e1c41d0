// Any bytes as a profile file: reads give defined values, and a key written is read back as written.
#include "platform/profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

using platform::GetPrivateProfileStringA;
using platform::WritePrivateProfileStringA;

namespace {

void Comprobar(bool condicion)
{
    if (!condicion)
        std::abort();
}

// The section, key and value to write are taken from the first bytes, up to the first "|" each.
QByteArray Tomar(QByteArray& datos)
{
    const qsizetype barra = datos.indexOf('|');
    const QByteArray parte = barra < 0 ? datos : datos.first(barra);
    datos = barra < 0 ? QByteArray() : datos.sliced(barra + 1);
    return parte;
}

bool Blanco(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano)
{
    static const QString ruta =
        QDir::tempPath() + QStringLiteral("/fuzz-perfil-%1.ini").arg(QCoreApplication::applicationPid());
    QByteArray resto(reinterpret_cast<const char*>(datos), qsizetype(tamano));
    const QByteArray seccion = Tomar(resto);
    const QByteArray clave = Tomar(resto);
    const QByteArray valor = Tomar(resto);
    {
        QFile archivo(ruta);
        if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        archivo.write(resto);
    }
    for (const char* s : {"Principal", "Tesvo_001"})
        for (const char* k : {"Ultimo_Tesvo_Cacheado", "ArchivoHTML", "Nombre"})
            Comprobar(GetPrivateProfileStringA(s, k, "", 78, ruta).size() <= 77);
    Comprobar(GetPrivateProfileStringA(seccion, clave, "x", 6, ruta).size() <= 5);

    if (WritePrivateProfileStringA(seccion, clave, valor, ruta)) {
        // A value without blanks or quotes at its ends and without line breaks reads back as written.
        const bool simple = !valor.contains('\r') && !valor.contains('\n') &&
                            (valor.isEmpty() || (!Blanco(valor.front()) && !Blanco(valor.back()) &&
                                                 valor.front() != '"' && valor.front() != '\''));
        if (simple)
            Comprobar(GetPrivateProfileStringA(seccion, clave, "ausente", 100000, ruta) == valor);
    }
    return 0;
}

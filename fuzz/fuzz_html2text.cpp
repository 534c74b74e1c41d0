// Any bytes, read as Windows-1252 text, through the three conversions.
#include "shared/CodePage1252.h"
#include "shared/HTML2Text.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano)
{
    const QString texto =
        Decodificar_1252(QByteArray(reinterpret_cast<const char*>(datos), qsizetype(tamano)));
    Html_A_Texto(texto);
    Html_A_Texto(texto, VarianteHtml::Descargador);
    const QString linea = Html_A_Linea(texto);
    // Without references, no tag ("<" with a ">" after it) may be left.
    if (!texto.contains(QLatin1Char('&'))) {
        const qsizetype menor = linea.indexOf(QLatin1Char('<'));
        if (menor >= 0 && linea.indexOf(QLatin1Char('>'), menor) >= 0)
            std::abort();
    }
    return 0;
}

// Html_A_Texto of a 30,000-character page built from the sample site's texts, and reading one page.
#include "shared/Buscar.h"
#include "shared/HTML2Text.h"
#include "shared/PaginaTesvo.h"

#include <QDirIterator>
#include <benchmark/benchmark.h>

namespace {

// The sample site is read from the source tree at run time, so these benchmarks need that folder
// present where the build was configured.
const QString kSitio = QStringLiteral(ABISORA_SOURCE_DIR "/sample/site");

QStringList Paginas()
{
    QStringList rutas;
    QDirIterator it(kSitio + QStringLiteral("/htmtesvo"), {QStringLiteral("tesvo*.htm")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        rutas << it.next();
    // Sorting fixes the order of the pages, so the built text and the page that first() picks are
    // the same from run to run.
    rutas.sort();
    return rutas;
}

// The sample pages' text regions (paragraphs, tags, references) one after another, to 30,000 characters.
QString Pagina_30000()
{
    QString texto;
    const QStringList rutas = Paginas();
    // Pages repeat in sorted order until the text reaches 30,000 characters, each page's text
    // wrapped in a paragraph.
    for (int i = 0; texto.size() < 30000; ++i)
        texto += QStringLiteral("<p>") + Leer_Pagina_Tesvo(rutas[i % rutas.size()]).Texto +
                 QStringLiteral("</p>\r\n");
    // The last page is cut, possibly inside a tag, so every run converts exactly 30,000
    // characters.
    return texto.first(30000);
}

void BM_Html_A_Texto_30000(benchmark::State& estado)
{
    const QString pagina = Pagina_30000();
    for (auto _ : estado)
        benchmark::DoNotOptimize(Html_A_Texto(pagina));
    // The size is counted in characters, so the reported rate is characters a second.
    estado.SetBytesProcessed(estado.iterations() * pagina.size());
}
BENCHMARK(BM_Html_A_Texto_30000)->Unit(benchmark::kMillisecond);

void BM_Html_A_Texto_Descargador_30000(benchmark::State& estado)
{
    // The same page as the default variant, so the two timings compare directly.
    const QString pagina = Pagina_30000();
    for (auto _ : estado)
        benchmark::DoNotOptimize(Html_A_Texto(pagina, VarianteHtml::Descargador));
}
BENCHMARK(BM_Html_A_Texto_Descargador_30000)->Unit(benchmark::kMillisecond);

void BM_Html_A_Linea_30000(benchmark::State& estado)
{
    const QString pagina = Pagina_30000();
    for (auto _ : estado)
        benchmark::DoNotOptimize(Html_A_Linea(pagina));
}
BENCHMARK(BM_Html_A_Linea_30000)->Unit(benchmark::kMillisecond);

void BM_Leer_Pagina_Tesvo(benchmark::State& estado)
{
    const QString ruta = Paginas().first();
    for (auto _ : estado)
        benchmark::DoNotOptimize(Leer_Pagina_Tesvo(ruta));
}
BENCHMARK(BM_Leer_Pagina_Tesvo)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

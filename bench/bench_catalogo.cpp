// Enumerating a catalogue of 999 tesvos as the screen saver does at its start: Ultimo_Tesvo_Cacheado,
// then ArchivoHTML of every section from 1 to it, each read a separate profile operation.
#include "shared/Catalogo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

namespace {

constexpr int kTesvos = 999;

// A catalogue as the downloader leaves it after harvesting 999 tesvos.
QByteArray Catalogo_Lleno()
{
    QByteArray c = "[Principal]\r\nInicioDL=01/06/2024\r\nCant_de_Tesvos_Cacheados=999\r\n"
                   "Ultimo_Tesvo_Cacheado=999\r\nUltimo_DL_Exitoso=01/06/2024\r\n";
    for (int n = 1; n <= kTesvos; ++n) {
        const QByteArray nro = QByteArray::number(n).rightJustified(3, '0');
        const int primero = (n - 1) / 10 * 10 + 1;
        c += "[Tesvo_" + nro + "]\r\nNombre=El tesvo n\xFAmero " + QByteArray::number(n) +
             " sobre la vida en el mar\r\nTesvoNro=" + nro + "\r\nArchivoHTML=\\htmtesvo/indetes" +
             QByteArray::number(primero) + "-" + QByteArray::number(primero + 9) + "\\tesvo" + nro +
             ".htm\r\nArchivoPIC=../../fototesv/foto" + nro + ".jpg\r\nFaltanArchivos=F\r\n";
    }
    return c;
}

struct Carpeta
{
    QTemporaryDir dir;
    Carpeta()
    {
        QFile archivo(dir.path() + QStringLiteral("/Abisora.ini"));
        archivo.open(QIODevice::WriteOnly);
        archivo.write(Catalogo_Lleno());
    }
};

void Enumerar(benchmark::State& estado, const QString& carpeta)
{
    const ListaCatalogo lista = Enumerar_Catalogo_Salvapantallas(carpeta);
    if (lista.entradas.size() != std::size_t(kTesvos))
        estado.SkipWithError("the catalogue did not enumerate 999 tesvos");
    benchmark::DoNotOptimize(lista);
}

// The file has not changed for a while: its parse is reused for every key.
void BM_Enumerar_999(benchmark::State& estado)
{
    Carpeta carpeta;
    QThread::msleep(100);
    for (auto _ : estado)
        Enumerar(estado, carpeta.dir.path());
}
BENCHMARK(BM_Enumerar_999)->Unit(benchmark::kMillisecond);

// The downloader wrote the catalogue just before: the enumeration starts right after a write.
void BM_Enumerar_999_Tras_Escritura(benchmark::State& estado)
{
    Carpeta carpeta;
    int dia = 1;
    for (auto _ : estado) {
        estado.PauseTiming();
        Grabar_Catalogo(carpeta.dir.path(), Catalogo::Principal, Catalogo::Ultimo_DL_Exitoso,
                        QStringLiteral("%1/06/2024").arg(dia++ % 28 + 1, 2, 10, QLatin1Char('0')));
        estado.ResumeTiming();
        Enumerar(estado, carpeta.dir.path());
    }
}
BENCHMARK(BM_Enumerar_999_Tras_Escritura)->Unit(benchmark::kMillisecond);

// The options list reads three keys for each tesvo.
void BM_Lista_999(benchmark::State& estado)
{
    Carpeta carpeta;
    QThread::msleep(100);
    for (auto _ : estado)
        benchmark::DoNotOptimize(Enumerar_Catalogo_Lista(carpeta.dir.path()));
}
BENCHMARK(BM_Lista_999)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Any bytes as a page file, read by the screen saver's reader and by the downloader's reading.
#include "platform/system.h"
#include "shared/Buscar.h"
#include "shared/PaginaTesvo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace {

void Comprobar(bool condicion)
{
    if (!condicion)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano)
{
    // The page is named with backslashes, as the catalogue names pages; it reaches the disk with "/".
    static const QString carpeta =
        QDir::tempPath() + QStringLiteral("/fuzz-%1").arg(QCoreApplication::applicationPid());
    static const QString ruta = carpeta + QStringLiteral("\\htmtesvo/indetes1-10\\tesvo005.htm");
    static const bool creada = QDir().mkpath(carpeta + QStringLiteral("/htmtesvo/indetes1-10"));
    if (!creada)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(datos), qsizetype(tamano));
    {
        QFile archivo(platform::RutaLocal(ruta));
        if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        archivo.write(bytes);
    }
    const PaginaTesvo p = Leer_Pagina_Tesvo(ruta);
    const QString texto = Leer_Texto_Pagina(ruta);
    Comprobar(texto == Texto_Pagina(bytes));
    Comprobar(p.Numero == 5);
    Comprobar(p.Marca >= 0 && p.Marca <= texto.size());
    Comprobar(p.InicioTexto >= 0 && p.FinTexto >= 0);
    if (!p.Texto.isEmpty())
        Comprobar(p.Texto == Mid(texto, p.InicioTexto, p.FinTexto - p.InicioTexto + 1));

    const LecturaDescarga d = Leer_Pagina_Descarga(texto);
    Comprobar(d.marca >= 0 && d.marca <= texto.size());
    Comprobar(d.hayTitulo == !d.titulo.isEmpty());
    // The same bytes as a path.
    Numero_De_Ruta(texto);
    CarpetaPagina(texto);
    return 0;
}

/*
 * Each call keeps a Windows Internet function's name but hands the work to the current platform
 * internet object; dialling, going online and hanging up report success whatever happens.
 */
#include "downloader/MWinInetDialUp.h"

#include "downloader/BasHalvex.h"

bool InternetGetConnectedState(quint32& flags, quint32)
{
    // The connection state is asked about the web site's own host.
    return platform::InternetActual().EstadoConexion(flags, Host_Sitio_Web());
}

bool InternetAutodial(quint32, quintptr)
{
    platform::InternetActual().Marcar();
    return true;
}

bool InternetGoOnline(const QString& url, quintptr, quint32)
{
    platform::InternetActual().PonerEnLinea(url);
    return true;
}

bool InternetAutodialHangup(quint32)
{
    platform::InternetActual().Colgar();
    return true;
}

qint32 URLDownloadToFileA(void*, const QString& direccion, const QString& ruta, quint32, void*)
{
    const platform::ResultadoDescarga resultado = platform::InternetActual().Descargar(direccion, ruta);
    // A complete download gives 0; any other result gives one plus its enumerator value.
    return resultado == platform::ResultadoDescarga::Completa ? 0 : 1 + static_cast<qint32>(resultado);
}

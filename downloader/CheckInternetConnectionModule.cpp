#include "downloader/CheckInternetConnectionModule.h"

#include "downloader/BasHalvex.h"
#include "downloader/MWinInetDialUp.h"
#include "platform/system.h"
#include "shared/Opciones.h"

#include <QCoreApplication>

#include <limits>

namespace {

void Contar_Pagina(const QString& rutaLocal)
{
    if (rutaLocal.contains(QLatin1String(".htm")) && CantTesvos < std::numeric_limits<qint16>::max())
        ++CantTesvos;
}

void Conectar_Si_Hace_Falta()
{
    switch (Opciones.Conectarse_a_Internet) {
    case 0:
        InternetAutodial(INTERNET_AUTODIAL_FORCE_UNATTENDED, 0);
        Marcado = true;
        break;
    case 1:
        InternetGoOnline(Host_Sitio_Web(), 0, 0);
        Marcado = true;
        break;
    default:
        break;
    }
}

} // namespace

bool Esta_Conectado()
{
    quint32 flags = 0;
    return InternetGetConnectedState(flags, 0);
}

QString Informe_Conexion()
{
    quint32 flags = 0;
    if (!InternetGetConnectedState(flags, 0))
        return QStringLiteral("You are currently not connected to the internet.");
    QString informe;
    if (flags & platform::INTERNET_CONNECTION_CONFIGURED)
        informe += QStringLiteral("Internet connection is configured.\r\n");
    if (flags & platform::INTERNET_CONNECTION_LAN)
        informe += QStringLiteral("Internet connection via a LAN");
    if (flags & platform::INTERNET_CONNECTION_PROXY)
        informe += QStringLiteral(", and connection is through a proxy server.");
    else
        informe += QStringLiteral(".");
    if (flags & platform::INTERNET_CONNECTION_MODEM)
        informe += QStringLiteral("Internet connection via a Modem");
    if (flags & platform::INTERNET_CONNECTION_OFFLINE)
        informe += QStringLiteral("Internet connection is currently offline.");
    if (flags & platform::INTERNET_CONNECTION_MODEM_BUSY)
        informe += QStringLiteral("Modem is busy with a non-Internet connection.");
    if (flags & platform::INTERNET_CONNECTION_RAS_INSTALLED)
        informe += QStringLiteral("Remote Access Services are installed on local system.");
    return informe;
}

bool Bajar_Archivo(const QString& direccion, const QString& rutaLocal)
{
    if (rutaLocal == Opciones.DirectorioArchivos + QStringLiteral("/swimmer.gif") ||
        platform::ExisteArchivo(rutaLocal)) {
        Contar_Pagina(rutaLocal);
        return true;
    }
    if (!Conectado && !SoloRevisar)
        Conectar_Si_Hace_Falta();
    Conectado = Esta_Conectado();
    const bool esNadador = rutaLocal.contains(QLatin1String("swimmer.gif"));
    if (SoloRevisar || !Conectado)
        return esNadador;

    QCoreApplication::processEvents();
    const qint32 resultado = URLDownloadToFileA(nullptr, direccion, rutaLocal, 0, nullptr);
    QCoreApplication::processEvents();

    const bool obtenido = esNadador || resultado == 0;
    if (obtenido)
        Contar_Pagina(rutaLocal);
    return obtenido;
}

void Colgar()
{
    if (!Marcado)
        return;
    InternetAutodialHangup(0);
    Marcado = false;
}

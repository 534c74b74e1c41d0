#pragma once
// A recording stand-in for the internet group: the connected state and its flags are set by the test,
// dialling can bring the machine online, and every call is logged. Fetches go to the real
// implementation (against the test's own server) unless `descargasReales` is off.

#include "platform/internet.h"

#include <QString>
#include <QStringList>

#include <functional>

class InternetFalso : public platform::Internet
{
public:
    InternetFalso() { platform::FijarInternet(this); }
    ~InternetFalso() override { platform::FijarInternet(nullptr); }

    bool conectado = true;
    quint32 flags = platform::INTERNET_CONNECTION_LAN | platform::INTERNET_CONNECTION_CONFIGURED;
    bool marcarConecta = false; // a dial or go-online brings the machine online
    bool descargasReales = true;
    // What a fetch that is not real gives.
    platform::ResultadoDescarga fallaFalsa = platform::ResultadoDescarga::SinConexion;
    // Called before each fetch (a single one, or a batch); may change the fields above.
    std::function<void()> antesDeDescargar;
    QStringList llamadas;  // "Estado", "Marcar", "EnLinea <host>", "Colgar", "Descargar <address>"
    QStringList descargas; // the addresses fetched

    int Cuantas(const QString& prefijo) const
    {
        int n = 0;
        for (const QString& l : llamadas)
            n += l.startsWith(prefijo) ? 1 : 0;
        return n;
    }

    bool EstadoConexion(quint32& f, const QString&) override
    {
        llamadas << QStringLiteral("Estado");
        f = flags;
        return conectado;
    }
    void Marcar() override
    {
        llamadas << QStringLiteral("Marcar");
        if (marcarConecta)
            conectado = true;
    }
    void PonerEnLinea(const QString& host) override
    {
        llamadas << QStringLiteral("EnLinea ") + host;
        if (marcarConecta)
            conectado = true;
    }
    void Colgar() override { llamadas << QStringLiteral("Colgar"); }
    platform::ResultadoDescarga Descargar(const QString& direccion, const QString& ruta) override
    {
        if (antesDeDescargar)
            antesDeDescargar();
        llamadas << QStringLiteral("Descargar ") + direccion;
        descargas << direccion;
        if (!descargasReales)
            return fallaFalsa;
        return platform::InternetDelSistema().Descargar(direccion, ruta);
    }
    std::vector<platform::ResultadoDescarga>
    DescargarVarias(const std::vector<platform::PedidoDescarga>& pedidos) override
    {
        if (antesDeDescargar)
            antesDeDescargar();
        for (const platform::PedidoDescarga& pedido : pedidos) {
            llamadas << QStringLiteral("Descargar ") + pedido.direccion;
            descargas << pedido.direccion;
        }
        if (!descargasReales)
            return std::vector<platform::ResultadoDescarga>(pedidos.size(), fallaFalsa);
        return platform::InternetDelSistema().DescargarVarias(pedidos);
    }
};

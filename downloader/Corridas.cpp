#include "downloader/Corridas.h"

#include "downloader/BasHalvex.h"
#include "downloader/CheckInternetConnectionModule.h"
#include "downloader/Cosecha.h"
#include "platform/system.h"
#include "shared/Catalogo.h"
#include "shared/Opciones.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

VistaDescarga vistaMuda;
VistaDescarga* vistaActual = &vistaMuda;

// The module's state: how the last run ended.
struct EstadoCorridas
{
    FinCorrida finUltimaCorrida = FinCorrida::Bien;
};

EstadoCorridas estado;

const QString kPrefijo = QStringLiteral("tesvo");
const QString kExtension = QStringLiteral("htm");

qint16 Leer_Principal(const QString& clave)
{
    return Leer_Numero_Catalogo(Opciones.DirectorioArchivos, Catalogo::Principal, clave, QStringLiteral("0"),
                                Catalogo::Limite::Descargador);
}

bool Grabar_Principal(const QString& clave, qint16 valor)
{
    return Grabar_Numero_Catalogo(Opciones.DirectorioArchivos, Catalogo::Principal, clave, valor);
}

void Grabar_Hoy(const QString& clave)
{
    if (!Grabar_Fecha_Catalogo(Opciones.DirectorioArchivos, clave, platform::Hoy()))
        Anotar_Falla_De_Escritura();
}

void Mostrar_Avance_Corrida(int n, int fin)
{
    Vista().Poner_Barra_Corrida(fin > 0 ? std::clamp(static_cast<double>(n) / fin, 0.0, 1.0) : 0.0);
    Vista().Poner_Texto_Corrida(QStringLiteral("Bajando tesvo %1 de %2").arg(n).arg(fin));
}

// No page is fetched ahead any more, and what was fetched ahead and not reached is removed.
void Sin_Paginas_Adelantadas()
{
    Anunciar_Pagina_Siguiente({}, {}, {}, {}, 0);
    Descartar_Paginas_Adelantadas();
}

void Empezar_Corrida()
{
    Sin_Paginas_Adelantadas();
    Cancelado = false;
    Empezar_Registro_Sitio();
    Vista().Poner_Barra_Tesvo(0);
    Vista().Poner_Barra_Corrida(0);
}

// The end that a refusal on the way to the site gives a run that reached nothing.
FinCorrida Fin_Por_Rechazo(platform::ResultadoDescarga rechazo)
{
    using platform::ResultadoDescarga;
    switch (rechazo) {
    case ResultadoDescarga::CertificadoNoConfiable:
        return FinCorrida::CertificadoNoConfiable;
    case ResultadoDescarga::CertificadoVencido:
        return FinCorrida::CertificadoVencido;
    case ResultadoDescarga::CertificadoDeOtroSitio:
        return FinCorrida::CertificadoDeOtroSitio;
    case ResultadoDescarga::ProxyPideClave:
        return FinCorrida::ProxyPideClave;
    case ResultadoDescarga::DemasiadasRedirecciones:
        return FinCorrida::DemasiadasRedirecciones;
    case ResultadoDescarga::RedireccionNoWeb:
        return FinCorrida::RedireccionNoWeb;
    case ResultadoDescarga::RedireccionAHttp:
        return FinCorrida::RedireccionAHttp;
    default:
        return FinCorrida::SinConexion;
    }
}

// How the run ended, from what its fetches and writes met.
FinCorrida Fin_De_Corrida(const RespuestasDelSitio& sitio)
{
    if (sitio.sinEspacio)
        return FinCorrida::SinEspacio;
    if (sitio.respuestas == 0 && sitio.sinRespuesta > 0)
        return Fin_Por_Rechazo(sitio.rechazo);
    return FinCorrida::Bien;
}

// Closes the run: a run that could not store what it fetched is remembered, so that the screen saver
// does not start the next one before something has changed; any other end forgets it. A failed run
// leaves a shown window open to say why.
void Terminar_Corrida(FinCorrida fin)
{
    estado.finUltimaCorrida = fin;
    if (fin == FinCorrida::SinEspacio)
        Anotar_Falta_De_Espacio(Opciones.DirectorioArchivos);
    else
        Borrar_Falta_De_Espacio();
    Colgar();
    const bool quedar = fin != FinCorrida::Bien && Vista().Quedar_Tras_Fallo();
    if (Cancelado || (Vista().Cerrar_Al_Terminar() && !quedar))
        Vista().Terminar_Programa();
}

} // namespace

VistaDescarga& Vista()
{
    return *vistaActual;
}

void Fijar_Vista(VistaDescarga* vista)
{
    vistaActual = vista ? vista : &vistaMuda;
}

void Reiniciar_Corridas()
{
    estado = EstadoCorridas{};
}

FinCorrida Fin_Ultima_Corrida()
{
    return estado.finUltimaCorrida;
}

QString Texto_Fin_Corrida(int nuevos, FinCorrida fin)
{
    // Each text fits the window's progress row.
    switch (fin) {
    case FinCorrida::Bien:
        break;
    case FinCorrida::SinConexion:
        return QStringLiteral("Sin conexión con el sitio");
    case FinCorrida::SinEspacio:
        return QStringLiteral("No hay espacio en el disco");
    case FinCorrida::CertificadoNoConfiable:
        return QStringLiteral("Certificado del sitio no confiable");
    case FinCorrida::CertificadoVencido:
        return QStringLiteral("Certificado del sitio vencido");
    case FinCorrida::CertificadoDeOtroSitio:
        return QStringLiteral("Certificado de otro sitio");
    case FinCorrida::ProxyPideClave:
        return QStringLiteral("El proxy pide usuario y clave");
    case FinCorrida::DemasiadasRedirecciones:
        return QStringLiteral("Demasiadas redirecciones");
    case FinCorrida::RedireccionNoWeb:
        return QStringLiteral("Redirección a otro protocolo");
    case FinCorrida::RedireccionAHttp:
        return QStringLiteral("Redirección a HTTP rechazada");
    }
    if (nuevos == 1)
        return QStringLiteral("1 tesvo nuevo");
    if (nuevos > 1)
        return QStringLiteral("%1 tesvos nuevos").arg(nuevos);
    return QStringLiteral("No hay tesvos nuevos");
}

QString Carpeta_Del_Grupo(qint16 n, bool segundoNombre)
{
    const int grupo = (n - 1) / 10 - ((n - 1) % 10 < 0 ? 1 : 0); // whole part, rounded down
    return (segundoNombre ? QStringLiteral("htmtesvo/indec") : QStringLiteral("htmtesvo/indetes")) +
           QString::number(grupo * 10 + 1) + QLatin1Char('-') + QString::number((grupo + 1) * 10);
}

void Bajar_Tesvos(ModoDescarga modo)
{
    Empezar_Corrida();
    Grabar_Hoy(Catalogo::InicioDL);
    UltimoTesvo = Leer_Principal(Catalogo::Ultimo_Tesvo_Cacheado);
    const qint16 ultimoInicial = UltimoTesvo;
    CantTesvos = Leer_Principal(Catalogo::Cant_de_Tesvos_Cacheados);
    // The run reads nothing more of the catalogue until its closing keys, which follow every section.
    Grabar_Secciones_Aparte(true);

    // Numbers run in plain integers; a page number past 999 is simply not found.
    int n = 0;
    int fin = 0;
    if (modo == ModoDescarga::Todos) {
        n = 1;
        fin = UltimoTesvo != 0 ? UltimoTesvo : 100;
        CantTesvos = 0;
    } else {
        n = UltimoTesvo + 1;
        fin = UltimoTesvo + 2;
    }
    while (n <= fin) {
        QCoreApplication::processEvents();
        Mostrar_Avance_Corrida(n, fin);
        const qint16 numero = static_cast<qint16>(std::clamp(n, -32768, 32767));
        // A page found makes the next number the next one asked for, under the first folder name.
        const qint16 proximo = static_cast<qint16>(std::clamp(n + 1, -32768, 32767));
        Anunciar_Pagina_Siguiente(SitioWeb, Carpeta_Del_Grupo(proximo, false), kPrefijo, kExtension, proximo);
        bool ok = Procesar_Tesvo(SitioWeb, Carpeta_Del_Grupo(numero, false), kPrefijo, kExtension, numero);
        int margen = 2;
        if (!ok) {
            ok = Procesar_Tesvo(SitioWeb, Carpeta_Del_Grupo(numero, true), kPrefijo, kExtension, numero);
            margen = 5;
        }
        if (ok) {
            if (fin < n + margen)
                fin += 5;
            UltimoTesvo = numero;
        }
        // Once nothing more can be stored, fetching goes no further.
        if (Cancelado || Registro_Sitio().sinEspacio)
            break;
        ++n;
    }
    Sin_Paginas_Adelantadas();
    Grabar_Secciones_Aparte(false);

    // The closing keys go to the catalogue together: the count, then the last number and the date
    // of a fruitful run, or the date of a fruitless one. A run that could not store what it fetched
    // ends as one that reached nothing.
    const QString hoy = Texto_Fecha(platform::Hoy());
    QList<QPair<QString, QString>> cierre{{Catalogo::Cant_de_Tesvos_Cacheados, QString::number(CantTesvos)}};
    if (ultimoInicial < UltimoTesvo && !Registro_Sitio().sinEspacio) {
        cierre.append({Catalogo::Ultimo_Tesvo_Cacheado, QString::number(UltimoTesvo)});
        cierre.append({Catalogo::Ultimo_DL_Exitoso, hoy});
    } else {
        cierre.append({Catalogo::Ultimo_DL_Inutil, hoy});
    }
    if (!Grabar_Claves_Catalogo(Opciones.DirectorioArchivos, Catalogo::Principal, cierre))
        Anotar_Falla_De_Escritura();
    const RespuestasDelSitio sitio = Registro_Sitio();
    const FinCorrida resultado = Fin_De_Corrida(sitio);
    Vista().Mostrar_Fin_Corrida(Texto_Fin_Corrida(sitio.paginasNuevas, resultado));
    Terminar_Corrida(resultado);
}

void Bajar_Incompletos()
{
    Vista().Habilitar_Botones(false);
    Empezar_Corrida();
    Grabar_Hoy(Catalogo::InicioDL);
    const qint16 b = Leer_Principal(Catalogo::Ultimo_Tesvo_Cacheado);
    CantTesvos = Leer_Principal(Catalogo::Cant_de_Tesvos_Cacheados);
    for (int n = 1; n <= b; ++n) {
        const qint16 numero = static_cast<qint16>(n);
        const QString faltan =
            Leer_Catalogo(Opciones.DirectorioArchivos, Seccion_Tesvo(numero), Catalogo::FaltanArchivos,
                          QStringLiteral("V"), Catalogo::Limite::Lista);
        Mostrar_Avance_Corrida(n, b);
        if (faltan == QLatin1String("V"))
            Procesar_Tesvo(SitioWeb, Carpeta_Del_Grupo(numero, false), kPrefijo, kExtension, numero);
        if (Cancelado || Registro_Sitio().sinEspacio)
            break;
    }
    if (!Grabar_Principal(Catalogo::Cant_de_Tesvos_Cacheados, CantTesvos))
        Anotar_Falla_De_Escritura();
    const FinCorrida resultado = Fin_De_Corrida(Registro_Sitio());
    // This run tells only why it failed.
    if (resultado != FinCorrida::Bien)
        Vista().Mostrar_Fin_Corrida(Texto_Fin_Corrida(0, resultado));
    Vista().Habilitar_Botones(true);
    Terminar_Corrida(resultado);
}

/*
 * Reads the show's command-line settings into optional fields and lays them over the shared
 * Opciones for that show only. Fijar stores the parsed settings. Poner, called after the stored
 * settings are loaded, copies all of Opciones and then overrides each field the command line gave.
 * Quitar, called before Opciones is written, puts back the copied value of those fields only.
 * Fields the command line left empty are never touched, in either direction.
 */
#include "saver/OpcionesDeLinea.h"

#include "shared/Opciones.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The module's state: the command line's settings and the stored ones they were put over.
struct EstadoOpcionesDeLinea
{
    OpcionesDeLinea deLinea;
    RegistroOpciones guardadas;
};

EstadoOpcionesDeLinea estado;

// The text must be a whole base-10 number; an empty word, which is what value() returns past the
// last word, gives no value.
std::optional<int> Entero(const QString& texto)
{
    bool ok = false;
    const int valor = texto.toInt(&ok, 10);
    return ok ? std::optional<int>(valor) : std::nullopt;
}

} // namespace

OpcionesDeLinea Leer_Opciones_De_Linea(const QString& lineaComandos)
{
    OpcionesDeLinea opciones;
    const QStringList palabras =
        lineaComandos.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < palabras.size(); ++i) {
        QString nombre = palabras[i];
        if (nombre.startsWith(QLatin1String("--")))
            nombre.remove(0, 1);
        // The next word is read as a possible value for each word. A number used as a value is
        // then checked as a name on the next pass, matches none, and is skipped.
        const std::optional<int> valor = Entero(palabras.value(i + 1));
        // A later word wins over an earlier one: "-sonido -sin-sonido" turns sounds off, and
        // "-velocidad 40" gives 25.
        if (nombre == QLatin1String("-sonido"))
            opciones.HabilitarSonidos = true;
        else if (nombre == QLatin1String("-sin-sonido"))
            opciones.HabilitarSonidos = false;
        else if (nombre == QLatin1String("-velocidad") && valor && *valor >= 1)
            opciones.VelocMov = static_cast<quint8>(std::min(*valor, 25));
        else if (nombre == QLatin1String("-letra") && valor && *valor >= kSizeLetraMinimo)
            opciones.SizeLetra = static_cast<qint16>(std::min<int>(*valor, kSizeLetraMaximo));
        else if (nombre == QLatin1String("-fondo") && valor &&
                 (*valor == 1 || *valor == 2 || *valor == 3 || *valor == 5))
            opciones.Fondo = static_cast<quint8>(*valor);
        else if (nombre == QLatin1String("-orden") && valor && *valor >= 0 && *valor <= 2)
            opciones.OrdenRotacion = static_cast<quint8>(*valor);
    }
    return opciones;
}

void Reiniciar_Opciones_De_Linea()
{
    estado = EstadoOpcionesDeLinea{};
}

void Fijar_Opciones_De_Linea(const OpcionesDeLinea& opciones)
{
    estado.deLinea = opciones;
}

void Poner_Opciones_De_Linea()
{
    // All of Opciones is kept, but Quitar restores only the fields that the command line set.
    estado.guardadas = Opciones;
    Opciones.VelocMov = estado.deLinea.VelocMov.value_or(Opciones.VelocMov);
    Opciones.SizeLetra = estado.deLinea.SizeLetra.value_or(Opciones.SizeLetra);
    Opciones.Fondo = estado.deLinea.Fondo.value_or(Opciones.Fondo);
    Opciones.HabilitarSonidos = estado.deLinea.HabilitarSonidos.value_or(Opciones.HabilitarSonidos);
    // As when the order is loaded: "from the first" starts from the first tesvo.
    if (estado.deLinea.OrdenRotacion) {
        Opciones.OrdenRotacion = *estado.deLinea.OrdenRotacion;
        // The tesvo reached is reset only when the order is "from the first" (1) and no tesvo is
        // chosen to show.
        if (Opciones.OrdenRotacion == 1 && Opciones.TesvoAMostrar == 0)
            Opciones.TesvoActual = 0;
    }
}

void Quitar_Opciones_De_Linea()
{
    // A field the command line did not set keeps whatever the show put in it, so the tesvo it
    // reached is still written.
    if (estado.deLinea.VelocMov)
        Opciones.VelocMov = estado.guardadas.VelocMov;
    if (estado.deLinea.SizeLetra)
        Opciones.SizeLetra = estado.guardadas.SizeLetra;
    if (estado.deLinea.Fondo)
        Opciones.Fondo = estado.guardadas.Fondo;
    if (estado.deLinea.OrdenRotacion)
        Opciones.OrdenRotacion = estado.guardadas.OrdenRotacion;
    if (estado.deLinea.HabilitarSonidos)
        Opciones.HabilitarSonidos = estado.guardadas.HabilitarSonidos;
}

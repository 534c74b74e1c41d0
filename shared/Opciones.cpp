#include "shared/Opciones.h"

#include "platform/system.h"
#include "shared/CarpetaPorUsuario.h"
#include "shared/Catalogo.h"
#include "shared/Numeros.h"

#include <QDir>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

RegistroOpciones Opciones;

namespace {

QString Flag(bool valor)
{
    return valor ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

template <typename T> T Numero(const QString& nombre)
{
    return Acotar<T>(Val(Buscar_Valor(nombre)));
}

const QString kSinEspacio = QStringLiteral("DL_SinEspacio");

// Free space grows "enough" to try again once it holds at least this much more than at the failure.
constexpr qint64 kEspacioNuevoMinimo = 1024 * 1024;

// The free space for this user on the folder's disk, or -1 when it cannot be read (a missing folder, a
// disk that is gone). Asked of the file system itself: the table of mounted disks does not cover a root
// that is not a mount point (a chroot, some containers).
qint64 Espacio_Libre(const QString& carpeta)
{
    std::error_code error;
    const std::filesystem::space_info disco =
        std::filesystem::space(std::filesystem::path(platform::RutaLocal(carpeta).toStdU16String()), error);
    if (error || disco.available == static_cast<std::uintmax_t>(-1))
        return -1;
    return static_cast<qint64>(std::min<std::uintmax_t>(disco.available, std::numeric_limits<qint64>::max()));
}

} // namespace

void Anotar_Falta_De_Espacio(const QString& carpetaArchivos)
{
    Grabar_Registro(Ambito::Usuario, kClaveAbisora, kSinEspacio,
                    Texto_Fecha(platform::Hoy()) + QLatin1Char(' ') +
                        QString::number(std::max<qint64>(0, Espacio_Libre(carpetaArchivos))));
}

void Borrar_Falta_De_Espacio()
{
    QString texto;
    Leer_Registro(Ambito::Usuario, kClaveAbisora, kSinEspacio, texto);
    if (!texto.trimmed().isEmpty())
        Grabar_Registro(Ambito::Usuario, kClaveAbisora, kSinEspacio, QString());
}

bool Falta_De_Espacio_Vigente(const QString& carpetaArchivos)
{
    QString texto;
    Leer_Registro(Ambito::Usuario, kClaveAbisora, kSinEspacio, texto);
    const QStringList partes = texto.simplified().split(QLatin1Char(' '));
    if (partes.size() != 2 || Fecha_De_Texto(partes[0]) != platform::Hoy())
        return false;
    bool numero = false;
    const qint64 libreEntonces = partes[1].toLongLong(&numero);
    // Free space that cannot be read now is unknown, not a full disk: the memo does not hold then.
    const qint64 libre = Espacio_Libre(carpetaArchivos);
    return numero && libre >= 0 && libre - kEspacioNuevoMinimo < libreEntonces;
}

int Puerto_Proxy(double numero)
{
    const double redondeado = Redondear(numero);
    if (redondeado >= 1 && redondeado <= 65535)
        return static_cast<int>(redondeado);
    const qint16 corto = Acotar<qint16>(numero);
    return corto < 0 ? corto + 65536 : corto;
}

QString Buscar_Valor(const QString& nombre)
{
    QString texto;
    Leer_Registro(Ambito::Usuario, kClaveAbisora, nombre, texto);
    if (texto.isEmpty())
        Leer_Registro(Ambito::Maquina, kClaveAbisora, nombre, texto);
    return texto;
}

bool Es_TRUE(const QString& texto)
{
    return texto == QLatin1String("TRUE");
}

bool Es_TRUE_O_Ausente(const QString& texto)
{
    return texto.isEmpty() || texto == QLatin1String("TRUE");
}

void Cargar_Opciones()
{
    Opciones.SizeLetra = Numero<qint16>(QStringLiteral("SizeLetra"));
    if (Opciones.SizeLetra == 0)
        Opciones.SizeLetra = 10;
    // A hand-edited size beyond the sizes the options dialog offers (5 to 20) would draw specks or
    // boxes: it becomes the nearest size offered.
    Opciones.SizeLetra = std::clamp<qint16>(Opciones.SizeLetra, kSizeLetraMinimo, kSizeLetraMaximo);
    Opciones.FontItalic = Es_TRUE(Buscar_Valor(QStringLiteral("FontItalic")));
    Opciones.FontBold = Es_TRUE(Buscar_Valor(QStringLiteral("FontBold")));
    Opciones.FontName = Buscar_Valor(QStringLiteral("FontName")).trimmed();
    if (Opciones.FontName.isEmpty())
        Opciones.FontName = QStringLiteral("Comic Sans MS");
    Opciones.TesvoAMostrar = Numero<qint16>(QStringLiteral("TesvoAMostrar"));
    Opciones.Rotacion = Numero<quint8>(QStringLiteral("Rotacion"));
    Opciones.VelocMov = Numero<quint8>(QStringLiteral("VelocMov"));
    if (Opciones.VelocMov == 0)
        Opciones.VelocMov = 10;
    else if (Opciones.VelocMov > 25)
        Opciones.VelocMov = 25;
    Opciones.Fondo = Numero<quint8>(QStringLiteral("Fondo"));
    Opciones.HabilitarSonidos = Es_TRUE_O_Ausente(Buscar_Valor(QStringLiteral("HabilitarSonidos")));
    Opciones.OrdenRotacion = Numero<quint8>(QStringLiteral("OrdenRotacion"));
    Opciones.TesvoActual = Numero<qint16>(QStringLiteral("TesvoActual"));
    if (Opciones.OrdenRotacion == 1)
        Opciones.TesvoActual = 0;
    if (Opciones.TesvoAMostrar != 0)
        Opciones.TesvoActual = Opciones.TesvoAMostrar;
    Opciones.AgrandarFotos = Es_TRUE_O_Ausente(Buscar_Valor(QStringLiteral("AgrandarFotos")));
    Opciones.FondoTile = Es_TRUE_O_Ausente(Buscar_Valor(QStringLiteral("FondoTile")));
    Opciones.LimpiarFondo = Es_TRUE(Buscar_Valor(QStringLiteral("LimpiarFondo")));
    Cargar_Directorio_Archivos();
    Cargar_Opciones_Conexion();
}

void Grabar_Opciones(Ambito ambito)
{
    // One write of the store for all the values, in their order.
    Grabar_Registros(ambito, kClaveAbisora,
                     {{QStringLiteral("SizeLetra"), QString::number(Opciones.SizeLetra)},
                      {QStringLiteral("FontItalic"), Flag(Opciones.FontItalic)},
                      {QStringLiteral("FontBold"), Flag(Opciones.FontBold)},
                      {QStringLiteral("FontName"), Opciones.FontName},
                      {QStringLiteral("TesvoAMostrar"), QString::number(Opciones.TesvoAMostrar)},
                      {QStringLiteral("Rotacion"), QString::number(Opciones.Rotacion)},
                      {QStringLiteral("OrdenRotacion"), QString::number(Opciones.OrdenRotacion)},
                      {QStringLiteral("VelocMov"), QString::number(Opciones.VelocMov)},
                      {QStringLiteral("Fondo"), QString::number(Opciones.Fondo)},
                      {QStringLiteral("HabilitarSonidos"), Flag(Opciones.HabilitarSonidos)},
                      {QStringLiteral("AgrandarFotos"), Flag(Opciones.AgrandarFotos)},
                      {QStringLiteral("FondoTile"), Flag(Opciones.FondoTile)},
                      {QStringLiteral("LimpiarFondo"), Flag(Opciones.LimpiarFondo)},
                      {QStringLiteral("TesvoActual"), QString::number(Opciones.TesvoActual)}});
}

void Cargar_Opciones_Conexion()
{
    Opciones.ProxyName = Buscar_Valor(QStringLiteral("ProxyName")).trimmed();
    Opciones.ProxyPort = Puerto_Proxy(Val(Buscar_Valor(QStringLiteral("ProxyPort"))));
    Opciones.Proxy = Es_TRUE(Buscar_Valor(QStringLiteral("Proxy")));
    Opciones.DLArchivos = Es_TRUE_O_Ausente(Buscar_Valor(QStringLiteral("DLArchivos")));
    Opciones.Conectarse_a_Internet = Numero<qint16>(QStringLiteral("Conectarse_a_Internet"));
}

void Grabar_Opciones_Conexion(Ambito ambito)
{
    Grabar_Registros(
        ambito, kClaveAbisora,
        {{QStringLiteral("ProxyName"), Opciones.ProxyName},
         {QStringLiteral("ProxyPort"), QString::number(Opciones.ProxyPort)},
         {QStringLiteral("Proxy"), Flag(Opciones.Proxy)},
         {QStringLiteral("DLArchivos"), Flag(Opciones.DLArchivos)},
         {QStringLiteral("Conectarse_a_Internet"), QString::number(Opciones.Conectarse_a_Internet)}});
}

void Cargar_Directorio_Archivos()
{
    QString carpeta;
    Leer_Registro(Ambito::Maquina, kClaveAbisora, QStringLiteral("DirectorioArchivos"), carpeta);
    carpeta = carpeta.trimmed();
    if (carpeta.isEmpty()) {
        Leer_Registro(Ambito::Usuario, kClaveAbisora, kDirectorioArchivosUsuario, carpeta);
        carpeta = carpeta.trimmed();
    }
    QString programa = platform::CarpetaPrograma();
    if (programa.endsWith(QLatin1Char('\\')) || programa.endsWith(QLatin1Char('/')))
        programa.chop(1);
    if (carpeta.isEmpty())
        carpeta = Carpeta_Archivos_Sin_Registro(programa);
    else if (QDir::isRelativePath(platform::RutaLocal(carpeta)))
        // A folder named without its full path lies in the program's folder, the one that holds the
        // files when nothing is set, never in whatever folder the program was started from.
        carpeta = QDir::toNativeSeparators(
            QDir::cleanPath(QDir(platform::RutaLocal(programa)).filePath(platform::RutaLocal(carpeta))));
    Opciones.DirectorioArchivos = carpeta;
}

void Grabar_Directorio_Archivos()
{
    // Stored with the system's own separators, so that any program or person reading it sees one path.
    const QString carpeta = QDir::toNativeSeparators(platform::RutaLocal(Opciones.DirectorioArchivos));
    if (!Grabar_Registro(Ambito::Maquina, kClaveAbisora, QStringLiteral("DirectorioArchivos"), carpeta))
        Grabar_Registro(Ambito::Usuario, kClaveAbisora, kDirectorioArchivosUsuario, carpeta);
}

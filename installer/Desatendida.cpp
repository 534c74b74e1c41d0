/*
 * Installs or uninstalls Abisora without the wizard, driven by an OrdenInstalador, and turns each
 * outcome into an exit code plus log lines. Both paths first settle Opciones.DirectorioArchivos,
 * because the install steps, the log location and the folder named in every message all read it.
 * Installing creates the folders and copies the programs. Only when the programs were copied does
 * it activate the screen saver, register the removal and add the chosen shortcuts. Uninstalling
 * may return early with the code from platform::EjecutarCopiaFueraDe; otherwise it asks for
 * confirmation unless silent, removes everything, and shows the result unless silent.
 */
#include "installer/Desatendida.h"

#include "installer/Desinstalar.h"
#include "installer/Instalar.h"
#include "installer/ShortcutMaker.h"
#include "platform/screensaver.h"
#include "platform/system.h"
#include "shared/Opciones.h"
#include "shared/wSSaver.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageBox>

namespace {

const QString kTitulo = QStringLiteral("Abisora   -  Instalador");

QString Carpeta_Nativa()
{
    return QDir::toNativeSeparators(platform::RutaLocal(Opciones.DirectorioArchivos));
}

// A relative folder is taken from the installer's own folder, as the wizard takes a typed one.
QString Carpeta_Dada(const QString& carpeta)
{
    // A relative folder such as "datos" resolves under the installer's folder and comes back with
    // native separators; an absolute one is returned exactly as given.
    if (QDir::isRelativePath(platform::RutaLocal(carpeta)))
        return QDir::toNativeSeparators(
            QDir(platform::RutaLocal(Carpeta_Instalador())).absoluteFilePath(carpeta));
    return carpeta;
}

// Reports the end of an unattended run: the lines go to the log, and to standard error when they are
// reasons of a failure.
int Terminar(const QStringList& lineas, bool bien)
{
    // The log is written on success as well. On failure, standard error gets the same lines
    // followed by "Vea" and the log path, and the code is kSalidaIncompleta.
    const QString registro = Escribir_Registro(lineas);
    if (bien)
        return kSalidaBien;
    platform::EscribirError(lineas.join(QLatin1Char('\n')) + QStringLiteral("\nVea ") +
                            QDir::toNativeSeparators(registro) + QStringLiteral("\n"));
    return kSalidaIncompleta;
}

} // namespace

QString Escribir_Registro(const QStringList& lineas)
{
    QString archivo = Opciones.DirectorioArchivos + QLatin1Char('\\') + kArchivoRegistro;
    // With no folder set, or one that does not exist (not yet created, or already removed), the
    // log goes to the temporary folder under an "Abisora-" prefix.
    if (Opciones.DirectorioArchivos.isEmpty() || !platform::ExisteCarpeta(Opciones.DirectorioArchivos))
        archivo = QDir::tempPath() + QStringLiteral("/Abisora-") + kArchivoRegistro;
    QFile salida(platform::RutaLocal(archivo));
    // If the log cannot be opened, nothing is written, yet the path is still returned and
    // reported.
    if (salida.open(QIODevice::Append | QIODevice::Text)) {
        const QString fecha = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        for (const QString& linea : lineas)
            salida.write((fecha + QLatin1Char(' ') + linea + QLatin1Char('\n')).toUtf8());
    }
    return platform::RutaLocal(archivo);
}

int Instalar_Sin_Ventana(const OrdenInstalador& orden)
{
    Cargar_Directorio_Archivos();
    if (!orden.carpeta.isEmpty())
        Opciones.DirectorioArchivos = Carpeta_Dada(orden.carpeta);
    // A folder like "C:\Datos" becomes "C:\Datos\KVTSS", while one already ending in "KVTSS" is
    // kept as is, so the subfolder is never appended twice.
    if (!Opciones.DirectorioArchivos.endsWith(QLatin1String("KVTSS")))
        Opciones.DirectorioArchivos += QStringLiteral("\\KVTSS");
    EsNT = Es_NT();
    NombreSS = QStringLiteral("Abisora");

    Crear_Directorios();
    Copiar_Programas();
    // When the copy failed, the activation, removal entry and shortcuts are all skipped, and only
    // the copy failures are reported.
    if (Programas_Copiados()) {
        Activar_Salvapantallas();
        Registrar_Desinstalacion();
        if (orden.escritorio)
            Agregar_Iconos(BloqueIconos::Escritorio);
        if (orden.inicio)
            Agregar_Iconos(BloqueIconos::Inicio);
        if (orden.programas)
            Agregar_Iconos(BloqueIconos::Programas);
    }
    if (FallosInstalacion.isEmpty())
        return Terminar({QStringLiteral("Abisora quedó instalado en ") + Carpeta_Nativa() + QLatin1Char('.')},
                        true);
    QStringList lineas{QStringLiteral("No se completó la instalación en ") + Carpeta_Nativa() +
                       QLatin1Char('.')};
    for (const FalloInstalacion& fallo : FallosInstalacion)
        lineas << Texto_Fallo(fallo);
    // A stopped install adds a line saying that the screen saver was not activated and no
    // shortcuts were made.
    if (Instalacion_Detenida())
        lineas << QStringLiteral("No se activó el salvapantallas ni se crearon accesos.");
    return Terminar(lineas, false);
}

int Ejecutar_Desinstalacion(const OrdenInstalador& orden)
{
    QString carpeta = orden.carpeta;
    if (carpeta.isEmpty())
        Leer_Registro(Ambito::Maquina, kClaveAbisora, QStringLiteral("DirectorioArchivos"), carpeta);
    // A blank folder, whether given or read, leaves DirectorioArchivos empty, so no "/D=" switch
    // is passed.
    Opciones.DirectorioArchivos = carpeta.trimmed().isEmpty() ? QString() : Carpeta_Dada(carpeta.trimmed());

    QStringList argumentos{QStringLiteral("/DESINSTALAR")};
    if (orden.silencioso)
        argumentos << QStringLiteral("/S");
    if (!Opciones.DirectorioArchivos.isEmpty())
        argumentos << QStringLiteral("/D=") + Carpeta_Nativa();
    // A non-negative result ends this run with that value as its exit code; only a negative one
    // continues here.
    const int copia = platform::EjecutarCopiaFueraDe(Opciones.DirectorioArchivos, argumentos);
    if (copia >= 0)
        return copia;

    if (!orden.silencioso) {
        QMessageBox pregunta(QMessageBox::Question, kTitulo,
                             QStringLiteral("¿Quitar Abisora de este equipo?\n\n"
                                            "Se borrarán los programas, los tesvos bajados, los accesos y la "
                                            "configuración, y el salvapantallas dejará de estar activo."),
                             QMessageBox::Yes | QMessageBox::No);
        pregunta.setObjectName(QStringLiteral("Pregunta"));
        pregunta.button(QMessageBox::Yes)->setText(QStringLiteral("Sí"));
        pregunta.button(QMessageBox::No)->setText(QStringLiteral("No"));
        pregunta.setDefaultButton(QMessageBox::Yes);
        // Any answer but "Sí", closing the box included, cancels before anything is removed.
        if (pregunta.exec() != QMessageBox::Yes)
            return kSalidaCancelada;
    }
    NombreSS = QStringLiteral("Abisora");
    Desinstalar();

    QStringList lineas;
    const bool bien = FallosDesinstalacion.isEmpty();
    if (bien) {
        lineas << QStringLiteral("Abisora se quitó de este equipo.");
        if (Quedo_Carpeta())
            lineas << QStringLiteral("La carpeta ") + Carpeta_Nativa() +
                          QStringLiteral(" se dejó porque guarda otros archivos.");
    } else {
        lineas << QStringLiteral("No se pudo quitar Abisora del todo.");
        for (const FalloDesinstalacion& fallo : FallosDesinstalacion)
            lineas << Texto_Fallo_Desinstalacion(fallo);
        lineas << QStringLiteral("Cierre el salvapantallas y Halvex si están abiertos y vuelva a "
                                 "desinstalar desde Aplicaciones instaladas.");
    }
    // A complete removal leaves no log in a folder that is gone.
    const int salida = bien ? kSalidaBien : Terminar(lineas, false);
    // Silent runs show no box; their result travels only in the exit code and, on failure, in the
    // log and standard error.
    if (!orden.silencioso) {
        QMessageBox aviso(bien ? QMessageBox::Information : QMessageBox::Warning, kTitulo,
                          lineas.join(QLatin1Char('\n')), QMessageBox::Ok);
        aviso.setObjectName(QStringLiteral("Resultado"));
        aviso.exec();
    }
    return salida;
}

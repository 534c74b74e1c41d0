/*
 * Supplies the title and body of the about boxes of the screen saver and the downloader, and shows
 * a given pair through the platform's about box.
 */
#include "shared/AcercaDe.h"

#include "platform/shell.h"

namespace {
// Each body begins with this CR LF pair, so its text starts on a new line below the title.
const QString kRenglon = QStringLiteral("\r\n");
}

TextosAcercaDe Textos_Acerca_De_Salvapantallas()
{
    return {
        QStringLiteral("Abisora - Screen Saver..."),
        kRenglon +
            QStringLiteral("Desarrollado por el equipo de Abisora para Kavetra (KVT), escuela de buceo") +
            kRenglon +
            QStringLiteral("ABISORA tiene por objeto difundir aspectos desconocidos del mar porque:") +
            kRenglon +
            QStringLiteral("No se puede defender lo que no se ama y no se puede amar lo que no se conoce")};
}

TextosAcercaDe Textos_Acerca_De_Descargador()
{
    return {QStringLiteral("Halvex.exe, Baja Abisora de Intenet"),
            kRenglon + QStringLiteral("Desarrollado por el equipo de Abisora")};
}

void Mostrar_Acerca_De(QWidget* duenio, const TextosAcercaDe& textos, const QIcon& icono)
{
    platform::MostrarAcercaDe(duenio, textos.Titulo, textos.Texto, icono);
}

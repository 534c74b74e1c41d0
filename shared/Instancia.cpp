#include "shared/Instancia.h"

#include "platform/instances.h"

void Evitar_Otra_Instancia()
{
    const QString titulo = platform::TituloPrograma();
    // Retitle first, so that the search cannot find this copy itself.
    platform::PonerTituloPrograma(QStringLiteral("unwanted instance"));
    if (!platform::TraerAlFrente(titulo))
        return;
    platform::TerminarPrograma();
}

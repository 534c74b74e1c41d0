#include "shared/Instancia.h"

#include "platform/instances.h"

void Evitar_Otra_Instancia()
{
    const QString titulo = platform::TituloPrograma();
    // The search leaves out this copy's own title, which it keeps until the search has ended: a copy
    // that starts at the same moment then still finds it.
    if (!platform::OtraCopiaConTitulo(titulo)) {
        platform::PonerTituloPrograma(QStringLiteral("unwanted instance"));
        return;
    }
    platform::TraerAlFrente(titulo);
    platform::TerminarPrograma();
}

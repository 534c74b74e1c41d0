#pragma once
// A run started hidden ("/s"): the program makes no window at all, so it starts without the widget
// library and needs no display. The one box such a run may show, about a page without a title, is
// shown by a second copy of the program started only for it (see kSwitchAviso); it closes by itself
// after a while, since nobody may be there to answer it, and the run waits for it meanwhile.

#include "downloader/Corridas.h"

#include <QString>

// The switch that makes the program show only the box "un tesvo sin nombre", followed by the
// milliseconds after which the box closes by itself.
inline const QString kSwitchAviso = QStringLiteral("/aviso-sin-nombre");

class VistaOculta : public VistaDescarga
{
public:
    // Installs itself as the view of the runs; while it is there, fetches run on the program's own
    // thread (nothing has to answer meanwhile).
    VistaOculta();
    ~VistaOculta() override;

    // A hidden run always ends the program, with the run's FinCorrida as its exit status.
    bool Cerrar_Al_Terminar() override { return true; }
    void Terminar_Programa() override;
    void Avisar_Tesvo_Sin_Nombre() override;

    // True once the run has ended the program.
    bool Terminado() const { return terminado_; }

    // How long the box waits for the user before it closes by itself.
    static int msAviso;
    // The program that shows the box; empty: this program.
    static QString programaAviso;

private:
    bool terminado_ = false;
};

// True when the command line starts a hidden run (its first switch is "/s").
bool Es_Corrida_Oculta(const QString& lineaComandos);

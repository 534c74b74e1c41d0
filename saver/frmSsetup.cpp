#include "saver/frmSsetup.h"

frmSsetup::frmSsetup(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSsetup"));
    setAttribute(Qt::WA_DeleteOnClose);
}

void frmSsetup::Form_Load()
{
    setWindowTitle(QStringLiteral("Abisora Screen Saver - Opciones"));
    resize(487, 438);
}

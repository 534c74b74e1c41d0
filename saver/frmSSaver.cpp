#include "saver/frmSSaver.h"

#include <QCoreApplication>
#include <QPalette>

frmSSaver::frmSSaver(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSSaver"));
    setAttribute(Qt::WA_DeleteOnClose);
}

void frmSSaver::Form_Load()
{
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::black);
    setPalette(paleta);
    setAutoFillBackground(true);
}

void frmSSaver::keyPressEvent(QKeyEvent*)
{
    QCoreApplication::exit(0);
}

#pragma once
// The saver window. (Placeholder until the window is built: a black window that any key ends.)

#include <QWidget>

class frmSSaver : public QWidget
{
    Q_OBJECT
public:
    explicit frmSSaver(QWidget* parent = nullptr);
    void Form_Load();

protected:
    void keyPressEvent(QKeyEvent* evento) override;
};

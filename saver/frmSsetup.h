#pragma once
// The options dialog. (Placeholder until the dialog is built.)

#include <QWidget>

class frmSsetup : public QWidget
{
    Q_OBJECT
public:
    explicit frmSsetup(QWidget* parent = nullptr);
    void Form_Load();
};

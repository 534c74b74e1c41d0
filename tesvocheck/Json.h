#pragma once
// A small JSON writer that keeps the order in which the keys are written, so the tool's output reads
// in the same order as the parts of a page.

#include <QByteArray>
#include <QString>
#include <QStringList>

class Json
{
public:
    Json& Abrir();                   // "{"
    Json& Cerrar();                  // "}"
    Json& Clave(const char* nombre); // the key of the next value
    Json& Texto(const QString& texto);
    Json& Numero(qint64 numero);
    Json& Nulo();
    Json& Lista(const QStringList& textos);
    Json& AbrirLista();
    Json& CerrarLista();

    QByteArray Resultado() const { return salida_; }
    // One text as a JSON string.
    static QByteArray Cadena(const QString& texto);

private:
    void Separar();
    void Entrar(char abre);
    void Salir(char cierra);
    QByteArray salida_;
    int nivel_ = 0;
    bool primero_ = true;
    bool trasClave_ = false;
};

#pragma once
// The test site server as the Windows tests see it: the same class as tools/ServidorSitio.h, whose
// server runs on the Linux side of the machine. Each object asks the control server that
// `servidor_fallas --control` runs there (its address in ABISORA_CONTROL) to make, start and watch a
// site server of its own; the folder served is this object's folder as Linux names it.

#include "FallaSitio.h"

#include <chrono>
#include <string>
#include <vector>

class ServidorSitio
{
public:
    explicit ServidorSitio(std::string carpeta);
    ~ServidorSitio();
    ServidorSitio(const ServidorSitio&) = delete;
    ServidorSitio& operator=(const ServidorSitio&) = delete;

    int Iniciar(int puerto = 0);
    void Detener();
    bool Activo() const;
    int Puerto() const { return puerto_; }
    std::string Direccion() const;

    void PonerFalla(const std::string& ruta, Falla falla);
    void QuitarFallas();
    void PonerRetardo(std::chrono::milliseconds retardo);
    void PonerGoteo(std::size_t bytes, std::chrono::milliseconds pausa, bool todas = false);

    std::vector<std::string> Pedidos() const;
    void BorrarPedidos();
    int Conexiones() const;

private:
    // Sends `orden` with its parameters to the control server; its answer's text ("" on failure).
    std::string Pedir(const std::string& orden,
                      const std::vector<std::pair<std::string, std::string>>& datos = {}) const;

    std::string id_;
    int puerto_ = 0;
};

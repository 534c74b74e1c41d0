#pragma once
// A thread that runs the jobs handed to it one after another, in the order they came; started with
// the first job and kept until the object goes, which first finishes every job left.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class HiloDeTrabajos
{
public:
    HiloDeTrabajos() = default;
    HiloDeTrabajos(const HiloDeTrabajos&) = delete;
    HiloDeTrabajos& operator=(const HiloDeTrabajos&) = delete;
    ~HiloDeTrabajos()
    {
        {
            std::lock_guard<std::mutex> candado(mutex_);
            fin_ = true;
        }
        aviso_.notify_all();
        if (hilo_.joinable())
            hilo_.join();
    }

    void Encargar(std::function<void()> trabajo)
    {
        {
            std::lock_guard<std::mutex> candado(mutex_);
            pendientes_.push_back(std::move(trabajo));
            if (!hilo_.joinable())
                hilo_ = std::thread([this] { Atender(); });
        }
        aviso_.notify_all();
    }

    // Returns once every job handed over has run.
    void Esperar()
    {
        std::unique_lock<std::mutex> candado(mutex_);
        hecho_.wait(candado, [this] { return pendientes_.empty() && !trabajando_; });
    }

private:
    void Atender()
    {
        std::unique_lock<std::mutex> candado(mutex_);
        for (;;) {
            aviso_.wait(candado, [this] { return fin_ || !pendientes_.empty(); });
            if (pendientes_.empty())
                return; // told to end, with nothing left to do
            std::function<void()> trabajo = std::move(pendientes_.front());
            pendientes_.pop_front();
            trabajando_ = true;
            candado.unlock();
            trabajo();
            candado.lock();
            trabajando_ = false;
            hecho_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable aviso_;
    std::condition_variable hecho_;
    std::deque<std::function<void()>> pendientes_;
    bool trabajando_ = false;
    bool fin_ = false;
    std::thread hilo_;
};

#pragma once
// Identity of everything the scene owns (objects and components), and handles that turn null when the
// thing they point at is destroyed.
#include <memory>

struct LifeToken {
    bool Alive = true;
};

class Object {
public:
    Object() : life(std::make_shared<LifeToken>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life->Alive = false; }

    bool IsAlive() const { return life->Alive && !destroyPending; }
    const std::shared_ptr<LifeToken>& Life() const { return life; }

protected:
    friend class Scene;
    std::shared_ptr<LifeToken> life;
    bool destroyPending = false;
};

// A non-owning reference that reads as null once its target is destroyed (or marked for destruction).
template <class T> class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) { Reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : ptr(other.Raw()), life(other.Token()) {}

    void Reset(T* p = nullptr) {
        ptr = p;
        life = p ? static_cast<const Object*>(p)->Life() : nullptr;
    }
    T* Get() const {
        return ptr && life->Alive && static_cast<const Object*>(ptr)->IsAlive() ? ptr : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

    // The pointer as stored, even if dead; for remapping during copies.
    T* Raw() const { return ptr && life->Alive ? ptr : nullptr; }
    const std::shared_ptr<LifeToken>& Token() const { return life; }

private:
    T* ptr = nullptr;
    std::shared_ptr<LifeToken> life;
};

#pragma once

namespace engine {

class PlayerPrefs;
class SecurePrefs;
class KeyStore;

}  // namespace engine

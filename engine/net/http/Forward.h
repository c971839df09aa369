#pragma once

namespace engine {

class HttpRequest;
class WWWForm;

}  // namespace engine

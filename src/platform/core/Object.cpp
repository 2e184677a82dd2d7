/*
 * Numbers objects from 1 upward and ties each to a lifeline cut on destruction.
 */
#include "platform/core/Object.h"

namespace engine {
namespace {
int nextInstanceId = 1;
}

Object::Object() : instanceId_(nextInstanceId++), lifeline_(std::make_shared<Lifeline>()) {
    lifeline_->object = this;
}

Object::~Object() { Sever(); }

} // namespace engine

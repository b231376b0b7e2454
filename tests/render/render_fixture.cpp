/*
 * Gives the render tests' shared context pointer its single definition.
 */
#include "render_fixture.h"

namespace rendertest {

// Null until SetUpTestSuite runs; SetUp asserts it is set.
stage::OffscreenContext* RenderTest::context_ = nullptr;

}  // namespace rendertest

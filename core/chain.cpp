#include "core/chain.h"

CChain::CChain() {
    renderMain = 0;
    renderSecond = 1;
}

CChain::~CChain() = default;

// Stand-in until the chain's own module lands: the count is left as it is.
void CChain::updateLinkCount() {
}

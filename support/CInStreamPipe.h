#pragma once
#include "support/CInStream.h"

class CCodec;

// An in-stream that pulls its bytes from a source stream through a codec, a buffer at a time.
// It cannot seek or tell.
class CInStreamPipe : public CInStream {
public:
    CInStreamPipe() = default;
    // Opens at once; with owns set, codec and source are deleted by the pipe.
    CInStreamPipe(CCodec* codec, CInStream* source, int32_t owns, int32_t bufferSize);
    ~CInStreamPipe() override;

    // Steps back one byte of the current buffer (the byte given is not examined).
    int32_t ungetChar(int32_t c) override;
    int32_t peekChar() override;
    int32_t read(void* buffer, int32_t n) override;
    int32_t seek(int32_t offset, int32_t whence) override;
    int32_t tell() override;
    int32_t isOpen() override;
    int32_t eof() override;

    void open(CCodec* codec, CInStream* source, int32_t owns, int32_t bufferSize);
    void close();

protected:
    int32_t nextChar() override;

private:
    // Decodes the next buffer: 0 when bytes came, kStreamEnd at the end, kStreamError on an error.
    int32_t refill();

    CCodec* mCodec = nullptr;
    CInStream* mSource = nullptr;
    int32_t mOwns = 0;
    uint8_t* mBuffer = nullptr;
    int32_t mBufferSize = 0;
    int32_t mFill = 0;
    int32_t mPosition = 0;
    int32_t mEnded = 0;  // the codec has finished
};

ridgerun_fuzz(wav_reader LIBS engine_audio)

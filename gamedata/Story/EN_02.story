ending 302 happy scene 2 about "엔딩: 새벽 생방송" after 107 needs 10711 10611 10722

@music DAWN
@sound tape_click
@bg ONAIR
@effect fade-in
오전 6시 정각. 온에어 표시등이 켜졌다.
@voice VO_EN_02_02
미래 (12, stand): 좋은 아침입니다. "달빛 우체국"의 윤미래입니다. 오늘은 아침에 인사드리네요.
미래 (11, stand): 20년 전 오늘, 등대산 송신탑에서 불이 났습니다. 그 불로 제 어머니가 돌아가셨어요.
@effect highlight
미래 (6, stand): 그리고 지금 제 손에는, 그 불이 사고가 아니었다는 기록이 있습니다.
도시의 택시 안에서, 편의점 계산대 옆에서, 첫차를 기다리는 정류장에서 라디오 볼륨이 올라갔다.
@bg DAWN_CITY
원식 (12, stand): (택시 안에서) ……그래, 그 목소리다.
소라 (3, stand): (라디오를 들으며) 언니, 최고예요!
방송이 끝나기도 전에, 강대호 국장은 제 발로 경찰서에 걸어 들어갔다고 했다.
@cut 109 check
바다 위로 해가 떠올랐다.
@bg ONAIR
미래 (2, stand): PD님, 다음 곡 나갑니다. 3분 40초.
@effect fade-out
연화 (16): 이번엔 끝까지 자리 지켜요, 미래 씨.

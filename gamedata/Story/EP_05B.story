episode 115 scene 5 next 6 about "원식의 택시로 해안도로를 달린다. 20년 전 그날 밤의 이야기와 함께."

@music CHASE
@sound car_engine
@vibrate
@bg STREET_NIGHT
@effect shake
원식 씨의 택시가 해안도로를 미끄러지듯 달렸다.
@effect shake
@voice VO_EP_05B_02
원식 (6, stand): 저 배는 산 뒤 선착장으로 가. 이 길로 가면 우리가 먼저 닿아!
@effect shake
연화 (4): 기사님, 아까 말씀하신 20년 전 그 여자분 이야기…… 더 해 주세요.
@music SORROW
원식 (12, stand): 그날 밤에도 비가 왔지. 그 여자가 탑에 두고 온 게 있다고, 다시 가야 한다고 했어.
@effect recall
원식 (11, stand): 내가 기다리겠다고 했는데……. 한 시간 뒤에 탑에서 불길이 솟았어.
@effect recall
원식 (11, stand): 그 뒤로 나는 새벽마다 그 방송을 들었어. 그 여자의 딸이 진행하는 방송을.
연화 (11): 기사님…….
@music TENSION
@sound metal_creak
@bg TOWER
택시가 멈춘 곳은 송신탑 정문 앞이었다. 녹슨 철문이 반쯤 열려 있었다.
원식 (6, stand): 난 여기서 기다리겠네. 이번엔 꼭 같이 돌아와.
@effect fade-out
나는 고개를 끄덕이고 철문 안으로 들어섰다.
